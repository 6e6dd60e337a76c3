/*
 * A number dialog that marks its edit as decimal, so confirmaNumero reads a comma as the decimal
 * point and binds a double.
 */
#include "forms/filtro/TFFiltroDouble.h"

#include "controls/TEditFiltroC.h"

TFFiltroDouble::TFFiltroDouble(QWidget* parent)
    : TFFiltroPadrao(QStringLiteral("Filtrar Valor"), QStringLiteral("TFFiltroDouble"), TipoFiltro::Decimal,
                     parent)
{
    edtCampo = new TEditFiltroC(PainelSuperior);
    edtCampo->setObjectName(QStringLiteral("edtCampo"));
    edtCampo->TipoValor = TFloat;
    adicionaValor(edtCampo);
}

void TFFiltroDouble::confirma()
{
    confirmaNumero(*edtCampo);
}
