#pragma once

#include "platform/data/Query.h"

#include <QObject>
#include <QPointer>

// Ties a query to the controls and grids that show it. Controls listen here rather than to
// the query, so a form can switch the query or silence its controls in one place.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(Query* query, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    void setQuery(Query* query);
    // Controls may put the query into edit state when the user types.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // A disabled source forwards nothing, so its controls stay as they are.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    Query::State state() const;
    // What a control calls before it writes a field: edits a browsing query when autoEdit is on.
    // False when the query cannot take the change (inactive, or browsing without autoEdit).
    bool edit();

signals:
    void queryChanged(Query* query);
    void stateChanged(Query::State state);
    // The query is about to post: controls holding typed text write it to their fields now.
    void updateRecord();
    void dataChanged(int fieldIndex); // -1: the whole row (also after a scroll)
    void scrolled();

private:
    QPointer<Query> m_query;
    QList<QMetaObject::Connection> m_links;
    bool m_autoEdit = true;
    bool m_enabled = true;
};
