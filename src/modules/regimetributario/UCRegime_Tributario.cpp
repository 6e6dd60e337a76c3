#include "modules/regimetributario/UCRegime_Tributario.h"

#include "base/uFuncoesUteis.h"
#include "modules/ControladorCadastro.h"
#include "modules/ListaLookup.h"
#include "modules/regimetributario/TDMRegime_Tributario.h"
#include "modules/regimetributario/TFCadastroRegime_Tributario.h"
#include "modules/regimetributario/TFPesquisaRegime_Tributario.h"
#include "platform/data/Query.h"

namespace {
const ConstantesModulo kRegime{QStringLiteral("Regime_Tributário"), QStringLiteral("regimetributario"),
                               QStringLiteral("codregime")};

ControladorCadastro& controlador()
{
    static ControladorCadastro c(
        {.constantes = kRegime,
         .registro = []() -> Query& { return DMRegime_Tributario().TabRegime_Tributario(); },
         .janela = [] { return new TFCadastroRegime_Tributario; },
         .pesquisa = [] { return new TFPesquisaRegime_Tributario; }});
    return c;
}

void registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    Registrando(kRegime, funcao, trabalho);
}
} // namespace

namespace UCRegime_Tributario {

void CriarDM()
{
    registrando(QStringLiteral("CriarDM"), [] { DMRegime_Tributario(); });
}

void Novo(DataSource* lista)
{
    CriarDM();
    controlador().Novo(lista);
}

void Alterar(DataSource* lista)
{
    CriarDM();
    controlador().Alterar(lista);
}

bool Gravar(bool fecharAposGravar)
{
    return controlador().Gravar(fecharAposGravar ? AposGravar::Fechar : AposGravar::Navegar);
}

void Cancelar()
{
    controlador().Cancelar();
}

void Pesquisa(TDBLookupComboBoxC* lookup)
{
    CriarDM();
    controlador().Pesquisa(lookup);
}

void ChamaPesquisa()
{
    CriarDM();
    controlador().Pesquisa(static_cast<DataSource*>(nullptr));
}

void Lista(TDBLookupComboBoxC* lookup)
{
    registrando(QStringLiteral("Lista"), [&] {
        TDMRegime_Tributario& dm = DMRegime_Tributario();
        dm.QListaLoockupRegime_Tributario().setIndexFieldNames(QStringLiteral("nomeregime"));
        ListaLookup(lookup, dm.QListaLoockupRegime_Tributario(), dm.DSListaLoockupRegime_Tributario(),
                    QStringLiteral("codregime"), QStringLiteral("nomeregime"));
    });
}

} // namespace UCRegime_Tributario
