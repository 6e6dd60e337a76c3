/*
 * Gives the city module its entry points as free functions in UCCidade. Most of them forward to
 * one ControladorCadastro, built on the first call and kept for the program's life, so state such
 * as m_novo and m_janela lasts from Novo to Gravar. That controller reaches the record, windows
 * and data module only through lambdas, so DMCidade is made when first used. Lista and
 * ChamaHistorico use the shared lookup and history helpers, with errors logged under kCidade.
 */
#include "modules/cidade/UCCidade.h"

#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/VerificacaoCampos.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "forms/cadastro/ListaLookup.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFCadastroCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/descricoes/DescricaoCidade.h"
#include "platform/data/DataSource.h"

namespace {
// Built once from the city description; every function here uses it for names, table and key.
const ConstantesModulo kCidade = DoModulo(DescricaoCidade());

// A name is unique within its state: many states have a "Bom Jesus".
bool verificaCidade(RegisterDialog& janela)
{
    Query& r = DMCidade().TabCidade();
    if (TestaCampoDuplicado(kCidade.tabela, &r.fieldByName(QStringLiteral("uf")),
                            r.fieldByName(kCidade.chave), r.fieldByName(QStringLiteral("nomecidade"))))
        return true;
    // A false answer stops the save, and focus moves to the name so the user can change it.
    static_cast<TFCadastroCidade&>(janela).edtCidade->setFocus();
    return false;
}

ControladorCadastro& controlador()
{
    // A function-local static, so it is built on the first call and every UCCidade function shares
    // it.
    static ControladorCadastro c({.constantes = kCidade,
                                  .dados = [] { DMCidade(); },
                                  .registro = []() -> Query& { return DMCidade().TabCidade(); },
                                  .janela = [] { return new TFCadastroCidade; },
                                  .lista = [] { return new TFListaCidade; },
                                  .pesquisa = [] { return new TFPesquisaCidade; },
                                  .verificacao = verificaCidade});
    return c;
}

void registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    Registrando(kCidade, funcao, trabalho);
}
} // namespace

namespace UCCidade {

void CriarDM()
{
    controlador().CriarDM();
}

void ChamaLista()
{
    controlador().ChamaLista();
}

void Pesquisa(DataSource* lista)
{
    controlador().Pesquisa(lista);
}

void Pesquisa(TDBLookupComboBoxC* lookup)
{
    controlador().Pesquisa(lookup);
}

void Novo(DataSource* lista)
{
    controlador().Novo(lista);
}

void Alterar(DataSource* lista)
{
    controlador().Alterar(lista);
}

void Excluir(DataSource* lista)
{
    controlador().Excluir(lista);
}

bool Gravar(bool fecharAposGravar)
{
    // true means the register window's confirm, which closes it; false means navigation, which
    // keeps it open.
    return controlador().Gravar(fecharAposGravar ? AposGravar::Fechar : AposGravar::Navegar);
}

void Cancelar()
{
    controlador().Cancelar();
}

void Lista(TDBLookupComboBoxC* lookup)
{
    registrando(QStringLiteral("Lista"), [&] {
        TDMCidade& dm = DMCidade();
        // Fills the lookup from the lookup query, keyed by codcidade and showing nomecidade.
        ListaLookup(lookup, dm.QListaLoockupCidade(), dm.DSListaLoockupCidade(), QStringLiteral("codcidade"),
                    QStringLiteral("nomecidade"));
    });
}

void ChamaHistorico(DataSource* lista)
{
    ChamaHistoricoModulo(kCidade, lista, DMCidade().QHistoricoRegistroCidade(),
                         QStringLiteral("FHistoricoCidade"), QStringLiteral("Histórico Cidade"));
}

} // namespace UCCidade
