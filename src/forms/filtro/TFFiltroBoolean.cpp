/*
 * A check-box dialog for yes-or-no columns. The box shows the column's title each time the dialog
 * is shown, and confirming always produces a condition, "is true" when checked, without asking for
 * an operator.
 */
#include "forms/filtro/TFFiltroBoolean.h"

#include <QCheckBox>

TFFiltroBoolean::TFFiltroBoolean(QWidget* parent)
    : TFFiltroPadrao(QStringLiteral("Filtrar Opção"), QStringLiteral("TFFiltroBoolean"), TipoFiltro::Opcao,
                     parent)
{
    chCampo = new QCheckBox(PainelSuperior);
    chCampo->setObjectName(QStringLiteral("chCampo"));
    adicionaValor(chCampo);
}

void TFFiltroBoolean::showEvent(QShowEvent* event)
{
    chCampo->setText(Caption);
    TFFiltroPadrao::showEvent(event);
}

QWidget* TFFiltroBoolean::controleInicial() const
{
    return chCampo;
}

void TFFiltroBoolean::confirma()
{
    concluiCondicao(chCampo->isChecked(), QString());
}
