#include "modules/ordenacao/UCCampos_Ordenacao.h"

#include "controls/TDBGridC.h"
#include "forms/MontaColunasPesquisa.h"
#include "modules/ControladorCadastro.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/TFCadastroCampos_Ordenacao.h"
#include "modules/ordenacao/TFListaCampos_Ordenacao.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>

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
    int codigo = 0;
    QPointer<TDBGridC> grade;
};

Contexto& contexto()
{
    static Contexto c;
    return c;
}

RegisterDialog* criaJanela()
{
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
    if (entradas.isActive() && entradas.locate(QStringLiteral("campo"), campo))
        registro.fieldByName(QStringLiteral("caption"))
            .setValue(entradas.fieldByName(QStringLiteral("caption")).value());
}

ControladorCadastro& controlador()
{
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
    contexto() = {codigo, grade};
    DMCampos_Ordenacao().TabCampos_Ordenacao().setParam(kPai, codigo);
}

void move(DataSource* lista, int passo)
{
    Query* q = lista ? lista->query() : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return;
    if (passo < 0 ? q->recNo() <= 1 : q->recNo() >= q->recordCount())
        return;
    const qint64 codigo = q->fieldByName(kCampos.chave).asLargeInt();
    Connection& conexao = q->connection();
    {
        TransactionScope escopo(conexao);
        // The columns as they stand now, locked, in the order the list shows them.
        QSqlQuery linhas = conexao.query(
            QStringLiteral("select codordenacaocampo, posicao from ordenacaocampo where codordenacao = :pai "
                           "order by posicao, codordenacaocampo for update"),
            {{QStringLiteral("pai"), q->fieldByName(kPai).value()}});
        QList<qint64> ordem;
        QHash<qint64, QVariant> posicoes;
        while (linhas.next()) {
            ordem << linhas.value(0).toLongLong();
            posicoes.insert(ordem.last(), linhas.value(1));
        }
        const qsizetype atual = ordem.indexOf(codigo);
        const qsizetype vizinho = atual + passo;
        if (atual < 0 || vizinho < 0 || vizinho >= ordem.size())
            return;
        ordem.swapItemsAt(atual, vizinho);
        // Numbered 1..n: gaps left by deletions close, and no two columns share a position.
        for (qsizetype i = 0; i < ordem.size(); ++i) {
            const QVariant posicao = posicoes.value(ordem[i]);
            if (!posicao.isNull() && posicao.toLongLong() == i + 1)
                continue;
            conexao.exec(QStringLiteral("update ordenacaocampo set posicao = :posicao "
                                        "where codordenacaocampo = :codigo"),
                         {{QStringLiteral("posicao"), int(i + 1)}, {QStringLiteral("codigo"), ordem[i]}});
        }
        escopo.commit();
    }
    q->refresh();
    q->locate(kCampos.chave, codigo);
}
} // namespace

namespace UCCampos_Ordenacao {

void CriarDMCampos_Ordenacao()
{
    registrando(QStringLiteral("CriarDM"), [] { DMCampos_Ordenacao(); });
}

TFListaCampos_Ordenacao* ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, DataSource* dsPai,
                                                    TDBGridC* gradeOrigem)
{
    CriarDMCampos_Ordenacao();
    TFListaCampos_Ordenacao* lista = nullptr;
    registrando(QStringLiteral("ChamaLista"), [&] {
        lista = new TFListaCampos_Ordenacao(painel);
        lista->CodigoPai = codigo;
        lista->CampoPai = kPai;
        lista->DSPai = dsPai;
        lista->DGListaOrigem = gradeOrigem;
        lista->MostraEm(painel);
    });
    return lista;
}

void LiberaListaCampos_Ordenacao(TFListaCampos_Ordenacao* lista)
{
    registrando(QStringLiteral("LiberaLista"), [&] {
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
    return controlador().Gravar(AposGravar::Fechar);
}

void Campos_OrdenacaoCancelar()
{
    controlador().Cancelar();
}

void MontaCamposOrdenacao(TDBGridC* gradeOrigem)
{
    QJsonArray colunas;
    if (gradeOrigem) {
        for (const ColunaPesquisa& c : MontaColunasPesquisa(*gradeOrigem))
            colunas.append(
                QJsonObject{{QStringLiteral("campo"), c.campo}, {QStringLiteral("caption"), c.caption}});
    }
    Query& q = DMCampos_Ordenacao().QCamposGrid();
    q.close();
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
    return maior.isNull() || maior.toInt() <= 0 ? 1 : maior.toInt() + 1;
}

void SobeCampoOrdenacao(DataSource* lista)
{
    move(lista, -1);
}

void DesceCampoOrdenacao(DataSource* lista)
{
    move(lista, +1);
}

} // namespace UCCampos_Ordenacao
