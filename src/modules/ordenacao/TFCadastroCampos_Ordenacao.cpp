/*
 * Builds the register window for one sort-order column on TabCampos_Ordenacao. A lookup lists
 * QCamposGrid's captions and stores the chosen field name in campo. A check box sets decrescente,
 * and confirming or cancelling goes to UCCampos_Ordenacao.
 */
#include "modules/ordenacao/TFCadastroCampos_Ordenacao.h"

#include "controls/DBCheckBox.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/UCCampos_Ordenacao.h"
#include "platform/data/DataSource.h"

TFCadastroCampos_Ordenacao::TFCadastroCampos_Ordenacao(QWidget* parent) : TFCadastroBasicoPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    TDMCampos_Ordenacao& dm = DMCampos_Ordenacao();
    DSTabela->setQuery(&dm.TabCampos_Ordenacao());
    CamposCadastro campos(PainelSuperior, DSTabela);
    DBLookupComboBoxC1 = new TDBLookupComboBoxC(PainelSuperior);
    // The key field campo is what gets stored. The list field caption is only what the user sees.
    DBLookupComboBoxC1->setKeyField(QStringLiteral("campo"));
    DBLookupComboBoxC1->setListField(QStringLiteral("caption"));
    DBLookupComboBoxC1->setListSource(dm.DSCamposGrid());
    campos.adiciona(QStringLiteral("Coluna"), QStringLiteral("campo"), DBLookupComboBoxC1);
    DBLookupComboBoxC1->setObjectName(QStringLiteral("DBLookupComboBoxC1"));
    // A column without a field would break the sort order where it is applied.
    DBLookupComboBoxC1->set_01Obrigatorio(true);
    DBLookupComboBoxC1->set_04VerificaDuplicado(true);
    // The empty label leaves the caption to the check box itself.
    ckDecrescente = campos.adiciona(QString(), QStringLiteral("decrescente"),
                                    new DBCheckBox(QStringLiteral("Decrescente"), PainelSuperior));
    // Gravar is wrapped in a lambda. Cancelar is passed in directly as the cancel action.
    Acoes = {.confirmar = [] { UCCampos_Ordenacao::Campos_OrdenacaoGravar(); },
             .cancelar = UCCampos_Ordenacao::Campos_OrdenacaoCancelar};
}
