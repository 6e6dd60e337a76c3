/*
 * Edit form for a calculated column, bound through DSTabela to TabCampoCalculado. The caption is
 * required and checked for duplicates, and the formula is a memo. A lookup, fed by
 * DSListaCampoCalcular, lists the columns whose captions can be put into the formula, and "+"
 * appends the chosen one in quotes. Confirm and cancel go to UCRelatorio.
 */
#include "reports/TFCadastroCampoCalculado.h"

#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "controls/TEnterTabC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QPushButton>

TFCadastroCampoCalculado::TFCadastroCampoCalculado(QWidget* parent) : TFCadastroBasicoPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroCampoCalculado"));
    setWindowTitle(QStringLiteral("Cadastro Campo"));
    EnterTabC1->setEnterAsTab(false);
    TDMRelatorio& dm = DMRelatorio();
    DSTabela->setQuery(&dm.TabCampoCalculado());
    CamposCadastro campos(PainelSuperior, DSTabela);
    edtCampo =
        campos.adiciona(QStringLiteral("Campo"), QStringLiteral("caption"), new TDBEditC(PainelSuperior));
    edtCampo->set_01Obrigatorio(true);
    edtCampo->set_04VerificaDuplicado(true);
    mmFormula =
        campos.adiciona(QStringLiteral("Fórmula"), QStringLiteral("formula"), new TDBMemoC(PainelSuperior));
    dblListaCampos = new TDBLookupComboBoxC(PainelSuperior);
    dblListaCampos->setKeyField(QStringLiteral("codrelatoriocampo"));
    dblListaCampos->setListField(QStringLiteral("caption"));
    dblListaCampos->setListSource(dm.DSListaCampoCalcular());
    BtnAdicionar = new QPushButton(QStringLiteral("+"), PainelSuperior);
    BtnAdicionar->setObjectName(QStringLiteral("BtnAdicionar"));
    BtnAdicionar->setAutoDefault(false);
    // Not bound: it only picks the title to add.
    campos.adiciona(QStringLiteral("Lista de Campos"), QString(), dblListaCampos, {.botao = BtnAdicionar});
    dblListaCampos->setObjectName(QStringLiteral("dblListaCampos"));
    onClick(BtnAdicionar, QStringLiteral("BtnAdicionarClick"), [this] { BtnAdicionarClick(); });
    resize(520, 300);
    Acoes = {.confirmar = [] { UCRelatorio::CampoCalculadoGravar(); },
             .cancelar = UCRelatorio::CampoCalculadoCancelar};
}

void TFCadastroCampoCalculado::BtnAdicionarClick()
{
    Query& lista = DMRelatorio().QListaCampoCalcular();
    // Nothing changes when no column is chosen or the chosen key is not in the list.
    if (!lista.locate(QStringLiteral("codrelatoriocampo"), dblListaCampos->keyValue()))
        return;
    Query& registro = DMRelatorio().TabCampoCalculado();
    // A record in Browse state is put into Edit so setValue can be accepted; a record already in
    // Insert or Edit stays as it is.
    if (registro.state() == Query::State::Browse)
        registro.edit();
    Field& formula = registro.fieldByName(QStringLiteral("formula"));
    // Each add puts a space, the quoted caption and a space after the formula: an empty formula
    // with "Total" becomes ` "Total" `, and adding "Qtd" then leaves two spaces between the two.
    formula.setValue(formula.asString() + QStringLiteral(" \"") +
                     lista.fieldByName(QStringLiteral("caption")).asString() + QStringLiteral("\" "));
}
