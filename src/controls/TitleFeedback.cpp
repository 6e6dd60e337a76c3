/*
 * Restyles the caption label. setObrigatorio applies the required look, enter saves the label's
 * current font flags and makes it bold, and exit restores the saved flags once and then forgets
 * them.
 */
#include "controls/TitleFeedback.h"

void TitleFeedback::setObrigatorio(bool obrigatorio)
{
    m_obrigatorio = obrigatorio;
    if (m_titulo)
        apply(*m_titulo, obrigatorio ? Style{.bold = true, .underline = true} : Style{});
}

void TitleFeedback::enter()
{
    if (!m_titulo)
        return;
    m_oldStyle = styleOf(*m_titulo);
    apply(*m_titulo, Style{.bold = true});
}

void TitleFeedback::exit()
{
    // With nothing saved, exit leaves the label as it is, so an exit without a prior enter changes
    // nothing.
    if (m_titulo && m_oldStyle)
        apply(*m_titulo, *m_oldStyle);
    m_oldStyle.reset();
}

TitleFeedback::Style TitleFeedback::styleOf(const QLabel& label)
{
    const QFont f = label.font();
    return {f.bold(), f.italic(), f.underline(), f.strikeOut()};
}

void TitleFeedback::apply(QLabel& label, const Style& style)
{
    QFont f = label.font();
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    f.setStrikeOut(style.strikeOut);
    label.setFont(f);
}
