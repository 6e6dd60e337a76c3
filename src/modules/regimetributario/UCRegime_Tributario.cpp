/*
 * Drives the tax regime through one static ControladorCadastro that knows the data module, record
 * query, register window and search window. Each public function forwards to it. The exception is
 * Lista, which fills a lookup from the lookup query inside registrando, keyed by codregime and
 * showing nomeregime.
 */
#include "modules/regimetributario/UCRegime_Tributario.h"

#include "base/uFuncoesUteis.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "forms/cadastro/ListaLookup.h"
#include "modules/descricoes/DescricaoRegime_Tributario.h"
#include "modules/regimetributario/TDMRegime_Tributario.h"
#include "modules/regimetributario/TFCadastroRegime_Tributario.h"
#include "modules/regimetributario/TFPesquisaRegime_Tributario.h"
#include "platform/data/Query.h"

namespace {
const ConstantesModulo kRegime = DoModulo(DescricaoRegime_Tributario());

ControladorCadastro& controlador()
{
    static ControladorCadastro c(
        {.constantes = kRegime,
         .dados = [] { DMRegime_Tributario(); },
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
    controlador().CriarDM();
}

void Novo(DataSource* lista)
{
    controlador().Novo(lista);
}

void Alterar(DataSource* lista)
{
    controlador().Alterar(lista);
}

bool Gravar(bool fecharAposGravar)
{
    // Navegar saves and stays open for the next record; Fechar saves and closes.
    return controlador().Gravar(fecharAposGravar ? AposGravar::Fechar : AposGravar::Navegar);
}

void Cancelar()
{
    controlador().Cancelar();
}

void Pesquisa(TDBLookupComboBoxC* lookup)
{
    controlador().Pesquisa(lookup);
}

void ChamaPesquisa()
{
    // The cast picks the DataSource* overload; a bare nullptr would match the lookup overload too.
    controlador().Pesquisa(static_cast<DataSource*>(nullptr));
}

void Lista(TDBLookupComboBoxC* lookup)
{
    registrando(QStringLiteral("Lista"), [&] {
        TDMRegime_Tributario& dm = DMRegime_Tributario();
        // codregime is the lookup's key and nomeregime the text shown.
        ListaLookup(lookup, dm.QListaLoockupRegime_Tributario(), dm.DSListaLoockupRegime_Tributario(),
                    QStringLiteral("codregime"), QStringLiteral("nomeregime"));
    });
}

} // namespace UCRegime_Tributario
