/*
 * Fills the combo from the list source's query, one item per row with the list field as text and
 * the key field as data, and selects the item whose data matches the held key. Changes to that
 * query only mark a rebuild and queue it, so a burst of row signals leads to one refill; showKey
 * refills first if one is still pending. A pick by the user goes into the bound field when there
 * is one, and otherwise becomes the key directly. The field's value comes back through
 * refreshFromField, which calls setKeyValue.
 */
#include "controls/TDBLookupComboBoxC.h"

#include "controls/FieldLink.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QMenu>

TDBLookupComboBoxC::TDBLookupComboBoxC(QWidget* parent) : FieldControl<QComboBox>(parent)
{
    // The write-back callback is empty because onActivated writes the field at the moment of the
    // pick.
    m_link = new FieldLink(
        this, [this] { refreshFromField(); }, [] {});
    setEditable(false);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("pm"));
    Limpar1 = PopupMenu1->addAction(QStringLiteral("Limpar"));
    Limpar1->setObjectName(QStringLiteral("mi"));
    connect(Limpar1, &QAction::triggered, this, &TDBLookupComboBoxC::onLimparChosen);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    connect(this, &QComboBox::activated, this, &TDBLookupComboBoxC::onActivated);
}

DataSource* TDBLookupComboBoxC::listSource() const
{
    return m_listSource;
}

void TDBLookupComboBoxC::setListSource(DataSource* source)
{
    for (const auto& link : std::as_const(m_listLinks))
        disconnect(link);
    m_listLinks.clear();
    m_listSource = source;
    if (source) {
        // A new query on the same source calls this again, which drops the old links before
        // connecting to the new query.
        m_listLinks << connect(source, &DataSource::queryChanged, this,
                               [this] { setListSource(m_listSource); });
        if (Query* q = source->query()) {
            for (auto signal : {&Query::viewReset, &Query::viewSorted, &Query::afterOpen, &Query::afterClose,
                                &Query::fieldsChanged})
                m_listLinks << connect(q, signal, this, &TDBLookupComboBoxC::scheduleRebuild);
            for (auto signal : {&Query::rowInserted, &Query::rowRemoved, &Query::rowChanged})
                m_listLinks << connect(q, signal, this, &TDBLookupComboBoxC::scheduleRebuild);
            m_listLinks << connect(q, &Query::rowMoved, this, &TDBLookupComboBoxC::scheduleRebuild);
        }
    }
    rebuildItems();
}

void TDBLookupComboBoxC::setKeyField(const QString& name)
{
    m_keyField = name;
    rebuildItems();
}

void TDBLookupComboBoxC::setListField(const QString& name)
{
    m_listField = name;
    rebuildItems();
}

bool TDBLookupComboBoxC::sameKey(const QVariant& a, const QVariant& b)
{
    const auto nothing = [](const QVariant& v) {
        // A null, an empty text, or anything convertible to an integer whose text is "0" all count
        // as no key. So QVariant() equals 0, and 5 equals "5" by their text.
        return v.isNull() || v.toString().isEmpty() ||
               (v.canConvert<qlonglong>() && v.toString() == QStringLiteral("0"));
    };
    if (nothing(a) || nothing(b))
        return nothing(a) && nothing(b);
    return a.toString() == b.toString();
}

void TDBLookupComboBoxC::setKeyValue(const QVariant& key)
{
    const bool changed = !sameKey(key, m_keyValue);
    m_keyValue = key;
    showKey();
    if (changed)
        callHandler(_OnChange, this, objectName() + QStringLiteral(".OnChange"));
}

void TDBLookupComboBoxC::Limpar()
{
    // This fires _OnChange only when the key before was not already no key.
    setKeyValue(0);
}

void TDBLookupComboBoxC::refreshFromField()
{
    if (!m_link->dataSource() || m_link->dataField().isEmpty())
        return;
    const Field* f = m_link->field();
    setKeyValue(f ? f->value() : QVariant());
}

void TDBLookupComboBoxC::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The queued call runs after the current signal has been handled. It is skipped when a direct
    // rebuildItems has cleared the flag in the meantime.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_rebuildPending)
                rebuildItems();
        },
        Qt::QueuedConnection);
}

void TDBLookupComboBoxC::rebuildItems()
{
    m_rebuildPending = false;
    // This stops clear and addItem from making the combo emit signals while it refills.
    const QSignalBlocker quiet(this);
    clear();
    const Query* q = m_listSource ? m_listSource->query() : nullptr;
    // Both fields must exist on an active query; otherwise the list stays empty.
    const Field* key = q && q->isActive() ? q->findField(m_keyField) : nullptr;
    const Field* text = q && q->isActive() ? q->findField(m_listField) : nullptr;
    if (key && text) {
        for (int row = 0; row < q->recordCount(); ++row)
            addItem(q->textAt(row, text->index()), q->valueAt(row, key->index()));
    }
    showKey();
}

void TDBLookupComboBoxC::showKey()
{
    if (m_rebuildPending) {
        rebuildItems(); // shows the key itself
        return;
    }
    int found = -1;
    // A key that counts as no key always selects index -1, even when some row's key is 0.
    if (!sameKey(m_keyValue, QVariant()))
        for (int i = 0; i < count() && found < 0; ++i)
            if (sameKey(itemData(i), m_keyValue))
                found = i;
    const QSignalBlocker quiet(this);
    setCurrentIndex(found);
}

void TDBLookupComboBoxC::onActivated(int index)
{
    const QVariant key = itemData(index);
    callHandler(
        [&] {
            if (!m_link->dataSource() || m_link->dataField().isEmpty()) {
                setKeyValue(key);
                return;
            }
            // When the record cannot enter edit state, the held key is shown again, which undoes
            // the user's visible pick.
            if (!m_link->edit()) {
                showKey();
                return;
            }
            m_link->field()->setValue(key);
        },
        objectName() + QStringLiteral(".OnChange"));
}

void TDBLookupComboBoxC::onLimparChosen()
{
    callHandler(
        [this] {
            // The field is cleared only when it holds a value and edit state is granted. The key
            // becomes 0 either way.
            if (Field* f = m_link->field(); f && !f->isNull() && m_link->edit())
                f->clear();
            Limpar();
        },
        objectName() + QStringLiteral(".Limpar"));
}
