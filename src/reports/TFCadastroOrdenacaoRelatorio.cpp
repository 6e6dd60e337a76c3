/*
 * Builds the editor of one report sort key over the sort-key table. A lookup combo stores the
 * chosen field's "campo" key while showing its caption, and a check box stores "decrescente".
 * Confirming and cancelling go to UCRelatorio's record and cancel routines.
 */
#include "reports/TFCadastroOrdenacaoRelatorio.h"

#include "controls/DBCheckBox.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "platform/data/DataSource.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

TFCadastroOrdenacaoRelatorio::TFCadastroOrdenacaoRelatorio(QWidget* parent) : TFCadastroBasicoPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroOrdenacaoRelatorio"));
    setWindowTitle(QStringLiteral("Ordenação"));
    TDMRelatorio& dm = DMRelatorio();
    DSTabela->setQuery(&dm.TabOrdenacaoRelatorio());
    CamposCadastro campos(PainelSuperior, DSTabela);
    dblCampo = new TDBLookupComboBoxC(PainelSuperior);
    dblCampo->setKeyField(QStringLiteral("campo"));
    dblCampo->setListField(QStringLiteral("caption"));
    // Only fields that DSListaCamposOrdenacao lists can be picked, and the row keeps the key, not
    // the caption.
    dblCampo->setListSource(dm.DSListaCamposOrdenacao());
    campos.adiciona(QStringLiteral("Campo"), QStringLiteral("campo"), dblCampo);
    ckDecrescente = campos.adiciona(QString(), QStringLiteral("decrescente"),
                                    new DBCheckBox(QStringLiteral("Decrescente"), PainelSuperior));
    Acoes = {.confirmar = [] { UCRelatorio::OrdenacaoRelatorioGravar(); },
             .cancelar = UCRelatorio::OrdenacaoRelatorioCancelar};
}
