/*
 * Edits a field as the combo's text. The first user change puts the source into edit state and
 * marks the control as modified. The text reaches the field on write-back, which runs on a pick
 * from the list, when the focus leaves, or when the source asks for an update. Refresh reads the
 * field again and clears the modified mark.
 */
#include "controls/TDBComboBoxC.h"

#include "controls/FieldLink.h"
#include "platform/data/Field.h"

#include <QLineEdit>

TDBComboBoxC::TDBComboBoxC(QWidget* parent) : FieldControl<QComboBox>(parent)
{
    m_link = new FieldLink(
        this, [this] { refresh(); }, [this] { writeBack(); });
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TDBComboBoxC::onUserChange);
    connect(this, &QComboBox::activated, this, [this] {
        onUserChange();
        // A choice from the list is complete at once, unlike typing.
        callHandler([this] { writeBack(); }, objectName() + QStringLiteral(".OnChange"));
    });
    refresh();
}

void TDBComboBoxC::refresh()
{
    if (!m_link->isBound()) {
        if (lineEdit())
            lineEdit()->setReadOnly(false);
        setEnabled(true);
        return;
    }
    const Field* f = m_link->field();
    m_modified = false;
    // onUserChange returns while m_showing is set, so text the control sets itself is not taken as
    // the user's change.
    m_showing = true;
    const QString text = f ? f->asString() : QString();
    // findText gives -1 for text that is not in the list, which leaves no item selected while
    // setEditText still shows the field's value.
    setCurrentIndex(findText(text));
    setEditText(text);
    m_showing = false;
    if (lineEdit())
        lineEdit()->setReadOnly(!m_link->acceptsTyping());
    setEnabled(m_link->acceptsTyping());
}

void TDBComboBoxC::onUserChange()
{
    if (!m_link->isBound() || m_showing || m_modified)
        return;
    const QString chosen = currentText();
    // The chosen text is taken before edit(), because entering edit state can refresh the combo
    // from the field. It is then put back and marked as modified.
    if (!m_link->edit()) {
        refresh();
        return;
    }
    m_showing = true;
    setEditText(chosen);
    m_showing = false;
    m_modified = true;
}

void TDBComboBoxC::writeBack()
{
    // Only text changed since the last refresh or write is written; an unchanged combo leaves the
    // field alone.
    if (!m_modified)
        return;
    if (Field* f = m_link->field()) {
        m_modified = false;
        f->setAsString(currentText());
    }
}
