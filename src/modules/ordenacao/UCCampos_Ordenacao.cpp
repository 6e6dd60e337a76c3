/*
 * Drives a sort order's columns through one static ControladorCadastro over table ordenacaocampo,
 * whose parent column is codordenacao. Novo, Alterar and Excluir each create the data module, then
 * call preparaRegistro. It stores the sort order and source grid in a shared Contexto and sets the
 * record query's parent parameter. When the controller builds the register window, criaJanela
 * reads that Contexto to fill the choosable fields and the window's parent key. Before saving,
 * copiaTitulo copies the chosen field's caption. Moving up or down goes to MovePosicao with the
 * table, key and parent names.
 */
#include "modules/ordenacao/UCCampos_Ordenacao.h"

#include "controls/TDBGridC.h"
#include "forms/MontaColunasPesquisa.h"
#include "forms/MovePosicao.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/TFCadastroCampos_Ordenacao.h"
#include "modules/ordenacao/TFListaCampos_Ordenacao.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace {
const QString kPai = QStringLiteral("codordenacao");
const ConstantesModulo kCampos{.modulo = QStringLiteral("Campos_Ordenacao"),
                               .tabela = QStringLiteral("ordenacaocampo"),
                               .chave = QStringLiteral("codordenacaocampo"),
                               .campoPai = kPai,
                               .nomeNasFuncoes = QStringLiteral("Campos_Ordenacao"),
                               .falhaExclusao =
                                   QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!")};

// The sort order and calling grid of the column register window being opened.
struct Contexto
{
    // 0 until the first preparaRegistro; every Novo, Alterar and Excluir overwrites it.
    int codigo = 0;
    QPointer<TDBGridC> grade;
};

Contexto& contexto()
{
    // One shared context, so a window opened later replaces what an earlier one stored.
    static Contexto c;
    return c;
}

RegisterDialog* criaJanela()
{
    // The choices are rebuilt on each opening, so they follow the columns the source grid shows at
    // that moment. With no grid there are none.
    UCCampos_Ordenacao::MontaCamposOrdenacao(contexto().grade);
    auto* janela = new TFCadastroCampos_Ordenacao;
    janela->CodigoPai = contexto().codigo;
    janela->CampoPai = kPai;
    return janela;
}

// The caption shown in the list when the column was chosen.
void copiaTitulo(Query& registro)
{
    Query& entradas = DMCampos_Ordenacao().QCamposGrid();
    const QVariant campo = registro.fieldByName(QStringLiteral("campo")).value();
    // If the choices are not open or the field is not among them, the record's caption is left as
    // it was.
    if (entradas.isActive() && entradas.locate(QStringLiteral("campo"), campo))
        registro.fieldByName(QStringLiteral("caption"))
            .setValue(entradas.fieldByName(QStringLiteral("caption")).value());
}

ControladorCadastro& controlador()
{
    // Built on the first call and shared by all operations of this module.
    static ControladorCadastro c(
        {.constantes = kCampos,
         .registro = []() -> Query& { return DMCampos_Ordenacao().TabCampos_Ordenacao(); },
         .janela = criaJanela,
         .antesDeGravar = copiaTitulo});
    return c;
}

void registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    Registrando(kCampos, funcao, trabalho);
}

// Points the record query at sort order `codigo` and remembers where the window comes from.
void preparaRegistro(int codigo, TDBGridC* grade)
{
    // Excluir passes a null grid, since deleting opens no window that chooses fields.
    contexto() = {codigo, grade};
    DMCampos_Ordenacao().TabCampos_Ordenacao().setParam(kPai, codigo);
}

// Table, key and parent column, in the order MovePosicao receives them.
const TabelaPosicoes kPosicoes{"ordenacaocampo", "codordenacaocampo", "codordenacao"};
} // namespace

namespace UCCampos_Ordenacao {

void CriarDMCampos_Ordenacao()
{
    // Calling DMCampos_Ordenacao() is the whole work; its result is discarded.
    registrando(QStringLiteral("CriarDM"), [] { DMCampos_Ordenacao(); });
}

TFListaCampos_Ordenacao* ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, DataSource* dsPai,
                                                    TDBGridC* gradeOrigem)
{
    CriarDMCampos_Ordenacao();
    // Stays null if the work never reaches the assignment.
    TFListaCampos_Ordenacao* lista = nullptr;
    registrando(QStringLiteral("ChamaLista"), [&] {
        lista = new TFListaCampos_Ordenacao(painel);
        lista->CodigoPai = codigo;
        lista->CampoPai = kPai;
        lista->DSPai = dsPai;
        lista->DGListaOrigem = gradeOrigem;
        // Shown only after the parent key, data source and source grid are set, since the actions
        // read them.
        lista->MostraEm(painel);
    });
    return lista;
}

void LiberaListaCampos_Ordenacao(TFListaCampos_Ordenacao* lista)
{
    registrando(QStringLiteral("LiberaLista"), [&] {
        // A null list is accepted and does nothing.
        if (!lista)
            return;
        lista->close();
        delete lista;
    });
}

void Campos_OrdenacaoNovo(DataSource* lista, int codigo, TDBGridC* gradeOrigem)
{
    CriarDMCampos_Ordenacao();
    registrando(QStringLiteral("Novo"), [&] {
        preparaRegistro(codigo, gradeOrigem);
        // A new column gets the sort order as parent and the next free position. With columns at
        // positions 1 to 3, it gets 4.
        controlador().Novo(lista, [codigo](Query& registro) {
            registro.fieldByName(kPai).setValue(codigo);
            registro.fieldByName(QStringLiteral("posicao")).setValue(ProximaPosicaoOrdenacao(codigo));
        });
    });
}

void Campos_OrdenacaoAlterar(DataSource* lista, int codigo, TDBGridC* gradeOrigem)
{
    CriarDMCampos_Ordenacao();
    registrando(QStringLiteral("Alterar"), [&] {
        preparaRegistro(codigo, gradeOrigem);
        controlador().Alterar(lista);
    });
}

void Campos_OrdenacaoExcluir(DataSource* lista, int codigo)
{
    CriarDMCampos_Ordenacao();
    registrando(QStringLiteral("Excluir"), [&] {
        preparaRegistro(codigo, nullptr);
        controlador().Excluir(lista);
    });
}

bool Campos_OrdenacaoGravar()
{
    // Fechar closes the register window once the column is saved.
    return controlador().Gravar(AposGravar::Fechar);
}

void Campos_OrdenacaoCancelar()
{
    controlador().Cancelar();
}

void MontaCamposOrdenacao(TDBGridC* gradeOrigem)
{
    QJsonArray colunas;
    // Without a grid the parameter becomes the empty array "[]".
    if (gradeOrigem) {
        for (const ColunaPesquisa& c : MontaColunasPesquisa(*gradeOrigem))
            colunas.append(
                QJsonObject{{QStringLiteral("campo"), c.campo}, {QStringLiteral("caption"), c.caption}});
    }
    Query& q = DMCampos_Ordenacao().QCamposGrid();
    // Closed before the parameter changes and opened again so the new entries are read.
    q.close();
    // Sent as compact JSON, e.g. [{"campo":"nome","caption":"Nome"}].
    q.setParam(QStringLiteral("colunas"),
               QString::fromUtf8(QJsonDocument(colunas).toJson(QJsonDocument::Compact)));
    q.open();
}

int ProximaPosicaoOrdenacao(int codigo)
{
    const QVariant maior = DMCampos_Ordenacao().TabCampos_Ordenacao().connection().scalar(
        QStringLiteral(
            "select max(opc.posicao) as posicao from ordenacaocampo opc where opc.codordenacao = :codigo"),
        {{QStringLiteral("codigo"), codigo}});
    // No columns yields a null max, giving 1; a max of 0 or below also gives 1; a max of 5 gives
    // 6.
    return maior.isNull() || maior.toInt() <= 0 ? 1 : maior.toInt() + 1;
}

void SobeCampoOrdenacao(DataSource* lista)
{
    // -1 moves toward position 1 and +1 toward the end.
    MovePosicao(kPosicoes, lista, -1);
}

void DesceCampoOrdenacao(DataSource* lista)
{
    MovePosicao(kPosicoes, lista, +1);
}

} // namespace UCCampos_Ordenacao
