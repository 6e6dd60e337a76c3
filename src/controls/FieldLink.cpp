/*
 * Ties a control to one named field of a data source through the source's signals. A change of
 * data, state or query, or the source's destruction, calls the control's refresh; an update
 * request from the source calls its write-back. The field is looked up again through the source's
 * active query on each call, so nothing about it is kept between calls.
 */
#include "controls/FieldLink.h"

#include "platform/data/Field.h"

FieldLink::FieldLink(QObject* owner, std::function<void()> refresh, std::function<void()> writeBack)
    : QObject(owner), m_refresh(std::move(refresh)), m_writeBack(std::move(writeBack))
{}

void FieldLink::setDataSource(DataSource* source)
{
    // Setting the same source again keeps the existing connections and skips the refresh.
    if (source == m_source)
        return;
    m_source = source;
    relink();
}

void FieldLink::setDataField(const QString& name)
{
    m_fieldName = name;
    m_refresh();
}

void FieldLink::relink()
{
    // The old connections go first, so a source that was swapped out no longer refreshes or writes
    // into this control.
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    if (m_source) {
        m_links << connect(m_source, &DataSource::dataChanged, this, [this](int index) {
            const Field* f = field();
            // A negative index is taken as the whole row. While no field is found, every data
            // change refreshes; once one is found, only a change at its own index does.
            if (index < 0 || !f || f->index() == index)
                m_refresh();
        });
        m_links << connect(m_source, &DataSource::stateChanged, this, [this] { m_refresh(); });
        m_links << connect(m_source, &DataSource::queryChanged, this, [this] { m_refresh(); });
        m_links << connect(m_source, &DataSource::updateRecord, this, [this] { m_writeBack(); });
        m_links << connect(m_source, &QObject::destroyed, this, [this] { m_refresh(); });
    }
    m_refresh();
}

Field* FieldLink::field() const
{
    if (!m_source || m_fieldName.isEmpty())
        return nullptr;
    const Query* q = m_source->query();
    if (!q || !q->isActive())
        return nullptr;
    return q->findField(m_fieldName);
}

bool FieldLink::canModify() const
{
    const Field* f = field();
    if (!f || f->isReadOnly())
        return false;
    const Query::State s = m_source->state();
    // Browse state still counts as modifiable when the source has autoEdit set.
    return s == Query::State::Edit || s == Query::State::Insert || m_source->autoEdit();
}

bool FieldLink::edit()
{
    return canModify() && m_source->edit();
}
