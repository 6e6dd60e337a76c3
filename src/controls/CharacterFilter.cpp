/*
 * Acts as a QValidator that limits an edit to a character set. refuses() lets a key handler drop
 * key presses that would type a refused character. validate() strips refused characters from text
 * that arrives any other way and keeps the cursor at the same place in the text.
 */
#include "controls/CharacterFilter.h"

#include <QKeyEvent>

CharacterFilter::CharacterFilter(const QString& alsoAllowed, QObject* parent)
    : QValidator(parent), m_alsoAllowed(alsoAllowed)
{}

bool CharacterFilter::refuses(const QKeyEvent& event) const
{
    const QString text = event.text();
    // Keys with Ctrl or Meta pass, so copy, paste and undo still work, and keys that type no text,
    // such as the arrows, pass too.
    if (text.isEmpty() || (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    for (const QChar c : text)
        if (c.isPrint() && !accepts(c))
            return true;
    return false;
}

QValidator::State CharacterFilter::validate(QString& input, int& pos) const
{
    QString kept;
    kept.reserve(input.size());
    int newPos = pos;
    for (int i = 0; i < input.size(); ++i) {
        if (accepts(input[i]))
            kept += input[i];
        else if (i < pos)
            --newPos;
    }
    input = kept;
    pos = newPos;
    // Always Acceptable, because the refused characters are already gone.
    return Acceptable;
}
