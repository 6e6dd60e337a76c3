/*
 * Edits a bound field's text in a plain text box. refresh shows the field's string and allows
 * typing only when the link accepts it. The first keystroke puts the record into edit state and
 * sets m_modified. When the link asks for a write-back, writeBack stores the text. While m_showing
 * is set, the text is being shown by the code itself, and textChanged ignores it.
 */
#include "controls/TDBMemoC.h"

#include "controls/FieldLink.h"
#include "platform/data/Field.h"

TDBMemoC::TDBMemoC(QWidget* parent) : FieldControl<QPlainTextEdit>(parent)
{
    m_link = new FieldLink(
        this, [this] { refresh(); }, [this] { writeBack(); });
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, &TDBMemoC::onTextChanged);
    refresh();
}

void TDBMemoC::refresh()
{
    if (!m_link->isBound()) {
        setReadOnly(false);
        return;
    }
    const Field* f = m_link->field();
    m_modified = false;
    m_showing = true;
    setPlainText(f ? f->asString() : QString());
    m_showing = false;
    setReadOnly(!m_link->acceptsTyping());
}

void TDBMemoC::onTextChanged()
{
    // Once m_modified is set, edit state is already held, so later keystrokes need no more
    // handling.
    if (!m_link->isBound() || m_showing || m_modified)
        return;
    const QString typed = toPlainText();
    const int cursor = textCursor().position();
    if (!m_link->edit()) {
        refresh();
        return;
    }
    if (toPlainText() != typed) {
        // Entering edit state showed the row again; keep what the user typed.
        m_showing = true;
        setPlainText(typed);
        m_showing = false;
        QTextCursor c = textCursor();
        // The position is clamped so that it stays within the restored text.
        c.setPosition(std::min(cursor, int(typed.size())));
        setTextCursor(c);
    }
    m_modified = true;
}

void TDBMemoC::writeBack()
{
    // The field is written only when there are typed changes. If there is no field, the text stays
    // marked as modified.
    if (!m_modified)
        return;
    if (Field* f = m_link->field()) {
        m_modified = false;
        f->setAsString(toPlainText());
    }
}
