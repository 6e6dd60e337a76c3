/*
 * Relays a Query's signals to its own listeners while enabled, and lets edit() switch the query
 * into editing when auto-edit allows it. setQuery swaps the connections kept in m_links. After a
 * swap, or when enabling again, it emits the current state and dataChanged(-1) so listeners
 * refresh.
 */
#include "platform/data/DataSource.h"

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(Query* query, QObject* parent) : QObject(parent)
{
    setQuery(query);
}

void DataSource::setQuery(Query* query)
{
    if (query == m_query)
        return;
    // Only the links kept in m_links are cut, so the previous query stops reaching this source.
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_query = query;
    if (query) {
        m_links << connect(query, &Query::stateChanged, this, [this](Query::State s) {
            if (m_enabled)
                emit stateChanged(s);
        });
        m_links << connect(query, &Query::aboutToPost, this, [this] {
            if (m_enabled)
                emit updateRecord();
        });
        m_links << connect(query, &Query::dataChanged, this, [this](int field) {
            if (m_enabled)
                emit dataChanged(field);
        });
        m_links << connect(query, &Query::scrolled, this, [this] {
            if (m_enabled) {
                emit scrolled();
                emit dataChanged(-1);
            }
        });
    }
    // Emitted even when the new query is null; state() then reports Inactive.
    emit queryChanged(query);
    emit stateChanged(state());
    emit dataChanged(-1);
}

void DataSource::setEnabled(bool on)
{
    if (on == m_enabled)
        return;
    m_enabled = on;
    // Disabling emits nothing; enabling replays the state listeners may have missed.
    if (on) {
        emit stateChanged(state());
        emit dataChanged(-1);
    }
}

Query::State DataSource::state() const
{
    return m_query ? m_query->state() : Query::State::Inactive;
}

bool DataSource::edit()
{
    if (!m_query || !m_query->isActive())
        return false;
    // In Browse, edit() calls the query's edit only when autoEdit is set. Any other active state
    // returns true without a call.
    if (m_query->state() == Query::State::Browse) {
        if (!m_autoEdit)
            return false;
        m_query->edit();
    }
    return true;
}
