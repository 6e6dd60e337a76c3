#pragma once

#include "platform/data/DataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>

class Field;

// A control's tie to one field of a data source: tells the control when to show the field
// again and when to write what the user typed, and puts the query into edit state.
class FieldLink : public QObject
{
    Q_OBJECT

public:
    // `refresh` shows the field's value (or nothing); `writeBack` writes pending typed text.
    FieldLink(QObject* owner, std::function<void()> refresh, std::function<void()> writeBack);

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    const QString& dataField() const { return m_fieldName; }
    void setDataField(const QString& name);

    // Tied to a source and a field name; an unbound control is a plain edit.
    bool isBound() const { return m_source && !m_fieldName.isEmpty(); }
    // The field on the query's current row; null when unbound, inactive or unknown.
    Field* field() const;
    // The field can take the user's typing now or after an automatic edit.
    bool canModify() const;
    // Whether the user may type: always when unbound, else when the field can be changed.
    bool acceptsTyping() const { return !isBound() || canModify(); }
    // Shows the field's value again, dropping what was typed.
    void showField() { m_refresh(); }
    // Puts the query into edit state when needed; false when the field cannot be changed.
    bool edit();

private:
    void relink();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    std::function<void()> m_refresh;
    std::function<void()> m_writeBack;
    QList<QMetaObject::Connection> m_links;
};
