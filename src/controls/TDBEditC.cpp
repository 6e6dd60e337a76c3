/*
 * A one-line field edit. The first keystroke puts the source into edit state and marks the text as
 * modified. writeBack writes the text when it is modified. If the field refuses the text, the mark
 * is restored and the error goes on to FieldControl, which holds it as refused; a later retry
 * writes the same text again.
 */
#include "controls/TDBEditC.h"

#include "controls/CharacterFilter.h"
#include "controls/FieldLink.h"
#include "platform/data/Field.h"

#include <QKeyEvent>

TDBEditC::TDBEditC(QWidget* parent) : FieldControl<QLineEdit>(parent)
{
    m_link = new FieldLink(
        this, [this] { refresh(); }, [this] { writeBack(); });
    connect(this, &QLineEdit::textEdited, this, &TDBEditC::onTextEdited);
    refresh();
}

void TDBEditC::set_03SomenteNumeros(bool somenteNumeros)
{
    m_somenteNumeros = somenteNumeros;
    // The validator is removed and a new one is installed, so the flag and the filter do not drift
    // apart.
    if (validator())
        delete validator();
    setValidator(somenteNumeros ? new CharacterFilter(QStringLiteral(",."), this) : nullptr);
}

void TDBEditC::keyPressEvent(QKeyEvent* event)
{
    // Whenever the flag is on, the validator is the CharacterFilter installed above. A key it
    // refuses is consumed here and does not reach the line edit.
    if (m_somenteNumeros && static_cast<const CharacterFilter*>(validator())->refuses(*event)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEditC::refresh()
{
    if (!m_link->isBound()) {
        setReadOnly(false);
        return;
    }
    const Field* f = m_link->field();
    m_modified = false;
    setText(f ? f->asString() : QString());
    // The length limit follows the size of a string field. Other kinds of field, or a size of 0,
    // get 32767.
    setMaxLength(f && f->kind() == Field::Kind::String && f->size() > 0 ? f->size() : 32767);
    setReadOnly(!m_link->acceptsTyping());
}

void TDBEditC::onTextEdited()
{
    if (!m_link->isBound() || m_modified)
        return;
    const QString typed = text();
    // The typed text and the cursor are captured before edit(), because entering edit state
    // refreshes the edit from the row.
    const int cursor = cursorPosition();
    if (!m_link->edit()) {
        refresh();
        return;
    }
    // Entering edit state shows the row again; the user's keystroke stays.
    setText(typed);
    setCursorPosition(cursor);
    m_modified = true;
}

void TDBEditC::writeBack()
{
    if (!m_modified)
        return;
    Field* f = m_link->field();
    if (!f)
        return;
    m_modified = false;
    try {
        f->setAsString(text());
    } catch (...) {
        // The modified mark is restored before rethrowing, so the refused text counts as pending
        // and the next write-back tries it again.
        m_modified = true;
        throw;
    }
}
