/*
 * A text dialog: an empty text closes it without a condition, and otherwise the typed text is both
 * the bound value and the memo's wording.
 */
#include "forms/filtro/TFFiltroString.h"

#include <QLineEdit>

TFFiltroString::TFFiltroString(QWidget* parent)
    : TFFiltroPadrao(QStringLiteral("Filtrar Texto"), QStringLiteral("TFFiltroString"), TipoFiltro::Texto,
                     parent)
{
    edtcampo = new QLineEdit(PainelSuperior);
    edtcampo->setObjectName(QStringLiteral("edtcampo"));
    adicionaValor(edtcampo);
}

void TFFiltroString::confirma()
{
    const QString valor = edtcampo->text();
    confirmaValor(!valor.isEmpty(), valor, valor);
}
