/*
 * A number dialog that marks its edit as integer, so confirmaNumero parses the text as a 64-bit
 * integer before binding it.
 */
#include "forms/filtro/TFFiltroInteger.h"

#include "controls/TEditFiltroC.h"

TFFiltroInteger::TFFiltroInteger(QWidget* parent)
    : TFFiltroPadrao(QStringLiteral("Filtrar Valor"), QStringLiteral("TFFiltroInteger"), TipoFiltro::Inteiro,
                     parent)
{
    edtCampo = new TEditFiltroC(PainelSuperior);
    edtCampo->setObjectName(QStringLiteral("edtCampo"));
    edtCampo->TipoValor = TInteiro;
    adicionaValor(edtCampo);
}

void TFFiltroInteger::confirma()
{
    confirmaNumero(*edtCampo);
}
