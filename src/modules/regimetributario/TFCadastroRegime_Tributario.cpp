/*
 * Builds the tax-regime register window over TabRegime_Tributario with three edits: a required
 * numeric code, a required name checked for duplicates, and a numeric rate. Confirming saves and
 * closes. Moving to another record saves first and stays open. Navigation buttons are enabled
 * after the base FormShow.
 */
#include "modules/regimetributario/TFCadastroRegime_Tributario.h"

#include "controls/TDBEditC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "modules/regimetributario/TDMRegime_Tributario.h"
#include "modules/regimetributario/UCRegime_Tributario.h"
#include "platform/data/DataSource.h"

TFCadastroRegime_Tributario::TFCadastroRegime_Tributario(QWidget* parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroRegime_Tributario"));
    setWindowTitle(QStringLiteral("Cadastro Regime_Tributário"));
    DSTabela->setQuery(&DMRegime_Tributario().TabRegime_Tributario());
    // CamposCadastro places each labelled edit in PainelSuperior and binds it to DSTabela's field.
    CamposCadastro campos(PainelSuperior, DSTabela);
    edtCodigo =
        campos.adiciona(QStringLiteral("Código"), QStringLiteral("codregime"), new TDBEditC(PainelSuperior));
    edtCodigo->set_01Obrigatorio(true);
    edtCodigo->set_03SomenteNumeros(true);
    edtRegime = campos.adiciona(QStringLiteral("Regime Tributário"), QStringLiteral("nomeregime"),
                                new TDBEditC(PainelSuperior));
    edtRegime->set_01Obrigatorio(true);
    edtRegime->set_04VerificaDuplicado(true);
    edtAliquota =
        campos.adiciona(QStringLiteral("Alíquota"), QStringLiteral("aliquota"), new TDBEditC(PainelSuperior));
    edtAliquota->set_03SomenteNumeros(true);
    // Gravar(true) maps to AposGravar::Fechar; Gravar(false), run before navigating, maps to
    // AposGravar::Navegar.
    Acoes = {.confirmar = [] { UCRegime_Tributario::Gravar(true); },
             .cancelar = UCRegime_Tributario::Cancelar,
             .gravaAntesDeNavegar = [] { UCRegime_Tributario::Gravar(false); }};
}

void TFCadastroRegime_Tributario::FormShow()
{
    TFCadastroPadrao::FormShow();
    HabilitaBotoesNavegacao(true);
}
