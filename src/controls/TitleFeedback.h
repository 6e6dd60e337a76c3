#pragma once

#include <QLabel>
#include <QPointer>
#include <optional>

// The caption label of a field control: bold and underlined for a required field, bold while
// the field has the focus, and back to exactly its earlier style when the focus leaves.
class TitleFeedback
{
public:
    bool obrigatorio() const { return m_obrigatorio; }
    // Restyles the label linked at this moment; a label linked later keeps its own style.
    void setObrigatorio(bool obrigatorio);
    QLabel* titulo() const { return m_titulo; }
    void setTitulo(QLabel* titulo) { m_titulo = titulo; }

    void enter();
    void exit();

private:
    struct Style
    {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strikeOut = false;
    };
    static Style styleOf(const QLabel& label);
    static void apply(QLabel& label, const Style& style);

    QPointer<QLabel> m_titulo;
    bool m_obrigatorio = false;
    std::optional<Style> m_oldStyle;
};
