/*
 * Edits one filter condition. Keys are screened according to the kind of value, and FormulaWhare
 * checks that Campo has the shape of a column name before it passes the kind, column, comparison,
 * text and parameter name to MontaCondicaoFiltro.
 */
#include "controls/TEditFiltroC.h"

#include "controls/CharacterFilter.h"

#include <QKeyEvent>
#include <QRegularExpression>

TEditFiltroC::TEditFiltroC(QWidget* parent) : QLineEdit(parent) {}

CondicaoFiltro TEditFiltroC::FormulaWhare(const QString& parametro) const
{
    // Campo is lowercased and must be one identifier or alias.identifier: "C.Nome" passes, while
    // "nome desc" or "1x" throws.
    static const QRegularExpression coluna(QStringLiteral("\\A[a-z_][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)?\\z"));
    if (!coluna.match(Campo.toLower()).hasMatch())
        throw std::invalid_argument("Campo de filtro inválido: " + Campo.toStdString());
    return MontaCondicaoFiltro(TipoValor, Campo, Filtro, text(), parametro);
}

void TEditFiltroC::keyPressEvent(QKeyEvent* event)
{
    if (TipoValor != TNenhum) {
        // A float also lets the comma through and a date the slash; every other key is left to
        // CharacterFilter, and a refused key is swallowed.
        const QString outros = TipoValor == TFloat  ? QStringLiteral(",")
                               : TipoValor == TData ? QStringLiteral("/")
                                                    : QString();
        const CharacterFilter permitidos(outros, nullptr);
        if (permitidos.refuses(*event)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
