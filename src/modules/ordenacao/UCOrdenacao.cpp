/*
 * Drives sort orders through one static ControladorCadastro bound to the sort-order data module.
 * OrdenacaoNovo and OrdenacaoAlterar store the source grid in a shared QPointer right before the
 * controller opens the register window, and the window factory hands it to TFCadastroOrdenacao.
 * ChamaListaOrdenacao checks the "Lista" permission, runs a modal list filtered by the origin
 * module, then frees memory. RegistraOrdenacao and RetiraOrdenacao attach and detach that call on
 * the lists' sort-order action.
 */
#include "modules/ordenacao/UCOrdenacao.h"

#include "controls/TDBGridC.h"
#include "forms/AcoesLista.h"
#include "forms/AjudaFormulario.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "modules/descricoes/DescricaoOrdenacao.h"
#include "modules/ordenacao/TDMOrdenacao.h"
#include "modules/ordenacao/TFCadastroOrdenacao.h"
#include "modules/ordenacao/TFListaOrdenacao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/PermissaoFuncionario.h"

#include <QPointer>

namespace {
// The module's name is in its operations' names ("OrdenacaoNovo", "CriarDMOrdenacao").
ConstantesModulo constantesOrdenacao()
{
    ConstantesModulo extras;
    extras.nomeNasFuncoes = QStringLiteral("Ordenacao");
    // Computed once, at static initialization, from the module description and these extras.
    return DoModulo(DescricaoOrdenacao(), extras);
}
const ConstantesModulo kOrdenacao = constantesOrdenacao();

// The grid the register window being opened chooses its columns from.
QPointer<TDBGridC>& gradeOrigem()
{
    // A QPointer, so a grid destroyed before the window is made leaves null instead of a dangling
    // pointer.
    static QPointer<TDBGridC> grade;
    return grade;
}

ControladorCadastro& controlador()
{
    static ControladorCadastro c({.constantes = kOrdenacao,
                                  .dados = [] { DMOrdenacao(); },
                                  .registro = []() -> Query& { return DMOrdenacao().TabOrdenacao(); },
                                  .janela =
                                      [] {
                                          auto* janela = new TFCadastroOrdenacao;
                                          // Reads the grid stored by the Novo or Alterar that
                                          // triggered this window.
                                          janela->DGListaOrigem = gradeOrigem();
                                          return janela;
                                      }});
    return c;
}

void registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    Registrando(kOrdenacao, funcao, trabalho);
}
} // namespace

namespace UCOrdenacao {

void CriarDMOrdenacao()
{
    controlador().CriarDM();
}

void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* gradeOrigem)
{
    CriarDMOrdenacao();
    registrando(QStringLiteral("ChamaLista"), [&] {
        if (!PermissaoFuncionario(kOrdenacao.modulo, cpLista))
            return;
        {
            TFListaOrdenacao janela;
            janela.ModuloOrigem = moduloOrigem;
            janela.DGListaOrigem = gradeOrigem;
            // Parameter slot 1 carries the origin module under the name "modulo".
            janela.Parametros[1] = {QStringLiteral("modulo"), moduloOrigem};
            janela.exec();
        }
        LiberaMemoria();
    });
}

void OrdenacaoNovo(DataSource* lista, const QString& moduloOrigem, TDBGridC* grade)
{
    gradeOrigem() = grade;
    // A new sort order belongs to the module of the list it was opened from.
    controlador().Novo(lista, [&](Query& registro) {
        registro.fieldByName(QStringLiteral("modulo")).setValue(moduloOrigem);
    });
}

void OrdenacaoAlterar(DataSource* lista, TDBGridC* grade)
{
    gradeOrigem() = grade;
    controlador().Alterar(lista);
}

void OrdenacaoExcluir(DataSource* lista)
{
    controlador().Excluir(lista);
}

bool OrdenacaoGravar()
{
    // Permanecer leaves the window open after saving.
    return controlador().Gravar(AposGravar::Permanecer);
}

void OrdenacaoCancelar()
{
    controlador().Cancelar();
}

void ChamaHistoricoOrdenacao(DataSource* lista)
{
    ChamaHistoricoModulo(kOrdenacao, lista, DMOrdenacao().QHistoricoRegistroOrdenacao(),
                         QStringLiteral("FHistoricoOrdenacao"), QStringLiteral("Histórico Ordenação Filtro"));
}

void RegistraOrdenacao()
{
    RegistraAcaoLista(AcaoLista::Ordenacao,
                      [](const ContextoAcao& c) { ChamaListaOrdenacao(c.modulo, c.grade); });
}

void RetiraOrdenacao()
{
    // A null handler takes the action away from the lists.
    RegistraAcaoLista(AcaoLista::Ordenacao, nullptr);
}

} // namespace UCOrdenacao
