/*
 * Builds the city register window over TDMCidade::TabCidade. CamposCadastro adds the rows one by
 * one: code, name, UF, IBGE code, Exterior and region. Each control is bound to its column, and
 * some are marked required, numbers-only or checked for duplicates. The window's Acoes route
 * confirm, cancel and navigation to UCCidade, which saves through the shared register controller.
 * FormShow turns on the navigation buttons.
 */
#include "modules/cidade/TFCadastroCidade.h"

#include "controls/DBCheckBox.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"

TFCadastroCidade::TFCadastroCidade(QWidget* parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroCidade"));
    setWindowTitle(QStringLiteral("Cadastro Cidade"));
    // Bound before CamposCadastro is made, because adiciona gives each control DSTabela as its
    // data source.
    DSTabela->setQuery(&DMCidade().TabCidade());
    CamposCadastro campos(PainelSuperior, DSTabela);
    edtCodigo =
        campos.adiciona(QStringLiteral("Código"), QStringLiteral("codcidade"), new TDBEditC(PainelSuperior));
    edtCodigo->set_01Obrigatorio(true);
    edtCodigo->set_03SomenteNumeros(true);
    edtCidade =
        campos.adiciona(QStringLiteral("Cidade"), QStringLiteral("nomecidade"), new TDBEditC(PainelSuperior));
    edtCidade->set_01Obrigatorio(true);
    // The first, empty entry stands for no UF chosen; the choice list is fixed because the combo
    // is not editable.
    cbUF = new TDBComboBoxC(PainelSuperior);
    cbUF->setEditable(false);
    cbUF->addItems({QString(),
                    QStringLiteral("AC"),
                    QStringLiteral("AL"),
                    QStringLiteral("AM"),
                    QStringLiteral("AP"),
                    QStringLiteral("BA"),
                    QStringLiteral("CE"),
                    QStringLiteral("DF"),
                    QStringLiteral("ES"),
                    QStringLiteral("EX"),
                    QStringLiteral("GO"),
                    QStringLiteral("MA"),
                    QStringLiteral("MG"),
                    QStringLiteral("MS"),
                    QStringLiteral("MT"),
                    QStringLiteral("PA"),
                    QStringLiteral("PB"),
                    QStringLiteral("PE"),
                    QStringLiteral("PI"),
                    QStringLiteral("PR"),
                    QStringLiteral("RJ"),
                    QStringLiteral("RN"),
                    QStringLiteral("RO"),
                    QStringLiteral("RR"),
                    QStringLiteral("RS"),
                    QStringLiteral("SC"),
                    QStringLiteral("SE"),
                    QStringLiteral("SP"),
                    QStringLiteral("TO")});
    // adiciona returns the control, so the required flag is set on the same line.
    campos.adiciona(QStringLiteral("UF"), QStringLiteral("uf"), cbUF)->set_01Obrigatorio(true);
    edtCodigoIBGE = campos.adiciona(QStringLiteral("Código IBGE"), QStringLiteral("codigomunicipio"),
                                    new TDBEditC(PainelSuperior));
    edtCodigoIBGE->set_01Obrigatorio(true);
    edtCodigoIBGE->set_03SomenteNumeros(true);
    // The IBGE code is also checked against the other rows.
    edtCodigoIBGE->set_04VerificaDuplicado(true);
    // No caption text, since the check box shows its own "Exterior".
    ckExterior = campos.adiciona(QString(), QStringLiteral("exterior"),
                                 new DBCheckBox(QStringLiteral("Exterior"), PainelSuperior));
    cbRegiao = new TDBComboBoxC(PainelSuperior);
    cbRegiao->setEditable(false);
    cbRegiao->addItems({QString(), QStringLiteral("Norte"), QStringLiteral("Nordeste"),
                        QStringLiteral("Centro-Oeste"), QStringLiteral("Sul"), QStringLiteral("Sudeste")});
    campos.adiciona(QStringLiteral("Região"), QStringLiteral("regiao"), cbRegiao);
    // Confirm saves and closes the window. Navigation saves without closing, so the user can move
    // to the next record.
    Acoes = {.confirmar = [] { UCCidade::Gravar(true); },
             .cancelar = UCCidade::Cancelar,
             .gravaAntesDeNavegar = [] { UCCidade::Gravar(false); }};
}

void TFCadastroCidade::FormShow()
{
    TFCadastroPadrao::FormShow();
    // Runs after the base FormShow, so the navigation buttons stay on.
    HabilitaBotoesNavegacao(true);
}
