#pragma once

#include "controls/FieldControl.h"

#include <QComboBox>
#include <QPointer>

class DataSource;
class Field;
class FieldLink;
class QMenu;
class QAction;
class Query;

// A key chosen from the rows of a list source, shown by their list field. Bound to a field,
// it shows and writes that field's key; unbound, it only holds its key value.
class TDBLookupComboBoxC : public FieldControl<QComboBox>
{
    Q_OBJECT

public:
    explicit TDBLookupComboBoxC(QWidget* parent = nullptr);

    DataSource* listSource() const;
    void setListSource(DataSource* source);
    const QString& keyField() const { return m_keyField; }
    void setKeyField(const QString& name);
    const QString& listField() const { return m_listField; }
    void setListField(const QString& name);

    // Null or 0 means no row chosen; both show nothing.
    QVariant keyValue() const { return m_keyValue; }
    // Shows the row of that key; calls _OnChange when the key is another than before.
    void setKeyValue(const QVariant& key);
    // The key becomes 0: nothing chosen.
    void Limpar();

    bool _04VerificaDuplicado() const { return m_verificaDuplicado; }
    void set_04VerificaDuplicado(bool verifica) { m_verificaDuplicado = verifica; }
    TNotifyEvent _OnChange;

    // The control's own popup ("pm") with its "Limpar" item ("mi").
    QMenu* PopupMenu1;
    QAction* Limpar1;

private:
    static bool sameKey(const QVariant& a, const QVariant& b);
    void refreshFromField();
    void rebuildItems();
    void scheduleRebuild();
    void showKey();
    void onActivated(int index);
    void onLimparChosen();

    QPointer<DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listLinks;
    QString m_keyField;
    QString m_listField;
    QVariant m_keyValue;
    bool m_verificaDuplicado = false;
    bool m_rebuildPending = false;
};
