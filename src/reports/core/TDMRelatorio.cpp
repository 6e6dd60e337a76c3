/*
 * Sets up the queries, commands and data sources for defining and printing user reports over the
 * tables relatorio, relatoriocampo, relatoriofiltro and relatorioordenacao, all on one connection.
 * Helper functions in the anonymous namespace build the SQL text and configure each query: its
 * captions, its write mode, its read-only key and its hidden fields. The constructor then combines
 * them into pick lists, single-record editors and the reads used when printing. It also builds
 * fixed commands that delete, mark and reorder rows. Only the list queries and the print query get
 * a named DataSource.
 */
#include "reports/core/TDMRelatorio.h"

#include "database/ConsultaModulo.h"
#include "database/ModuloDados.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <initializer_list>

namespace {
// Captions by column name, passed to every query through consulta; datarelatorio and datacriacao
// share a caption because the listed text and the hidden date show the same value.
const Rotulos kRotulos = {
    {"codrelatorio", "Código"},
    {"nomerelatorio", "Nome Relatório"},
    {"modulo", "Módulo"},
    {"orientacao", "Orientação"},
    {"numerorelatorio", "Número Relatório"},
    {"arquivorelatorio", "Arquivo Relatório"},
    {"datarelatorio", "Data Criação"},
    {"datacriacao", "Data Criação"},
    {"tamanhofonte", "Tamanho"},
    {"zebrado", "Zebrar Linhas"},
    {"codrelatoriocampo", "Código Campo"},
    {"campo", "Nome Campo"},
    {"caption", "Campo"},
    {"posicao", "Sequência"},
    {"visivel", "Visível"},
    {"largura", "Largura"},
    {"agrupar", "Agrupar"},
    {"totalizar", "Totalizar"},
    {"tipocampo", "Tipo Campo"},
    {"alinhamento", "Alinhamento"},
    {"formula", "Fórmula"},
    {"formato", "Formatação"},
    {"codrelatoriofiltro", "Código Filtro"},
    {"filtro", "Filtro"},
    {"valorpadrao", "Valor Padrao"},
    {"codrelatorioordenacao", "Código Ordenação"},
    {"decrescente", "Decrescente"},
};

// What becomes of a query's changes: none are made, each posted row is written at once, or
// they wait for applyUpdates.
enum class Gravacao { Nenhuma, Imediata, Cacheada };

// ConsultaModulo is told to cache changes only for Cacheada; Imediata also turns on
// setDefaultValues, and Nenhuma gets neither; campoSimNao is passed through unchanged.
std::unique_ptr<Query> consulta(Connection& c, const QString& sql, Gravacao gravacao,
                                const QString& campoSimNao = {})
{
    auto q = ConsultaModulo(c, sql, kRotulos, gravacao == Gravacao::Cacheada, campoSimNao);
    if (gravacao == Gravacao::Imediata)
        q->setDefaultValues(true);
    return q;
}

// A record query: its key comes from the table's sequence.
std::unique_ptr<Query> registro(Connection& c, const QString& sql, const char* chave, Gravacao gravacao)
{
    // The key is made read-only so it is never edited by hand.
    auto q = consulta(c, sql, gravacao);
    q->setFieldReadOnly(QString::fromLatin1(chave), true);
    return q;
}

// The fields stay in the query for the code to read but are not shown.
void oculta(Query& q, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos)
        q.setFieldVisible(QString::fromLatin1(campo), false);
}

// Parented to `dono`, so the DataSource is deleted with it, and given the object name it is known
// by.
DataSource* fonte(Query& q, const char* nome, QObject* dono)
{
    auto* ds = new DataSource(&q, dono);
    ds->setObjectName(QString::fromLatin1(nome));
    return ds;
}

// The start shared by the list, search, record and print queries of relatorio; each appends its
// own tail.
const QString kColunasRelatorio = QStringLiteral(
    "select r.codrelatorio, r.nomerelatorio, r.modulo, r.orientacao, r.numerorelatorio, r.arquivorelatorio");
// The creation date is listed as text 'DD/MM/YYYY' whatever the locale; the date itself comes
// along, hidden, and sorting by the text sorts by it, so days of other months and years keep
// their order.
const QString kDataLista = QStringLiteral(", to_char(r.datarelatorio, 'DD/MM/YYYY') as datarelatorio, "
                                          "r.datarelatorio as datacriacao");
// Limited to one module and listed by report code.
const QString kDoModulo =
    QStringLiteral(" from relatorio r where r.modulo = :modulo order by r.codrelatorio");
// One report by key, with the raw date instead of the text of kDataLista, plus the font size and
// the zebra flag.
const QString kDoRegistro = QStringLiteral(
    ", r.datarelatorio, r.tamanhofonte, r.zebrado from relatorio r where r.codrelatorio = :codrelatorio");

const QString kColunasCampo = QStringLiteral(
    "select rc.codrelatoriocampo, rc.codrelatorio, rc.campo, rc.caption, rc.posicao, rc.visivel, rc.largura, "
    "rc.totalizar, rc.tipocampo, rc.alinhamento, rc.formula, rc.formato");
const QString kDoRelatorioCampo =
    QStringLiteral(" from relatoriocampo rc where rc.codrelatorio = :codrelatorio");
// Positions may tie in rows written elsewhere: the key keeps one stable order among them.
const QString kPorPosicaoCampo = QStringLiteral(" order by rc.posicao, rc.codrelatoriocampo");
// Key, field name and caption: what the pick lists of fields offer.
const QString kListaCampos = QStringLiteral("select rc.codrelatoriocampo, rc.campo, rc.caption");

// Ends in the where clause, so callers append either " and …" to select one row or an order by.
const QString kFiltros = QStringLiteral(
    "select rf.codrelatoriofiltro, rf.codrelatorio, rf.caption, rf.filtro, rf.valorpadrao, rf.campo, "
    "rf.posicao, rf.tipocampo from relatoriofiltro rf where rf.codrelatorio = :codrelatorio");
const QString kOrdenacoes =
    QStringLiteral("select ro.codrelatorioordenacao, ro.codrelatorio, ro.campo, ro.caption, ro.decrescente, "
                   "ro.posicao from relatorioordenacao ro where ro.codrelatorio = :codrelatorio");
const QString kPorPosicaoOrdenacao = QStringLiteral(" order by ro.posicao, ro.codrelatorioordenacao");

// The next position after the report's highest; `primeira` when it has none yet (max() of no
// rows is null).
QString proximaPosicao(const char* tabela, int primeira)
{
    // The first .arg fills %1 and the second fills %2. With posicao values 1, 2 and 5 this gives
    // 6; with no rows it gives `primeira`, which is 0 for fields and 1 for orderings.
    return QStringLiteral("select coalesce(max(posicao) + 1, %2) as posicao from %1 "
                          "where codrelatorio = :codrelatorio")
        .arg(QLatin1String(tabela))
        .arg(primeira);
}

QString deleta(const char* tabela, const QString& condicao = {})
{
    // Removes every row of the report; `condicao` narrows it, as with " and visivel is false" for
    // the unmarked fields.
    return QStringLiteral("delete from %1 where codrelatorio = :codrelatorio").arg(QLatin1String(tabela)) +
           condicao;
}

QString marca(bool visivel)
{
    // Sets visivel on all fields of the report at once, with the literal written into the text.
    return QStringLiteral("update relatoriocampo set visivel = %1 where codrelatorio = :codrelatorio")
        .arg(visivel ? QStringLiteral("true") : QStringLiteral("false"));
}

// One row by its key one place up ('-') or down ('+').
QString moveSelecionado(const char* tabela, const char* chave, char sentido)
{
    // %2 appears twice and is filled with the key both times; for '-' on relatoriocampo this gives
    // "set posicao = posicao - 1 where codrelatoriocampo = :codrelatoriocampo".
    return QStringLiteral("update %1 set posicao = posicao %3 1 where %2 = :%2")
        .arg(QLatin1String(tabela), QLatin1String(chave), QChar::fromLatin1(sentido));
}

// The neighbour of position :posicao (the one above for '-', below for '+') moves the other way.
QString moveVizinho(const char* tabela, char vizinho)
{
    // For '-' this gives "posicao = posicao + 1 … and posicao = :posicao - 1". It must run before
    // the selected row moves: afterwards the selected row would also sit at :posicao - 1 and would
    // move back with its neighbour. At the first or last position no row matches, and nothing
    // changes.
    const char oposto = vizinho == '-' ? '+' : '-';
    return QStringLiteral("update %1 set posicao = posicao %2 1 where codrelatorio = :codrelatorio "
                          "and posicao = :posicao %3 1")
        .arg(QLatin1String(tabela), QChar::fromLatin1(oposto), QChar::fromLatin1(vizinho));
}
} // namespace

// Each command is built once, here. The pairs go together: the selected row going up (-) with the
// previous row going down, and the selected row going down (+) with the next row going up.
TDMRelatorio::TDMRelatorio(Connection& c, QObject* parent)
    : QObject(parent), m_deletaCampos(c, deleta("relatoriocampo")),
      m_deletaFiltros(c, deleta("relatoriofiltro")), m_deletaOrdenacao(c, deleta("relatorioordenacao")),
      m_marcarTodos(c, marca(true)), m_desmarcarTodos(c, marca(false)),
      m_deletaNaoMarcados(c, deleta("relatoriocampo", QStringLiteral(" and visivel is false"))),
      m_sobeCampoSelecionado(c, moveSelecionado("relatoriocampo", "codrelatoriocampo", '-')),
      m_desceCampoSelecionado(c, moveSelecionado("relatoriocampo", "codrelatoriocampo", '+')),
      m_desceCampoAnterior(c, moveVizinho("relatoriocampo", '-')),
      m_sobeProximoCampo(c, moveVizinho("relatoriocampo", '+')),
      m_sobeOrdenacaoSelecionado(c, moveSelecionado("relatorioordenacao", "codrelatorioordenacao", '-')),
      m_desceOrdenacaoSelecionado(c, moveSelecionado("relatorioordenacao", "codrelatorioordenacao", '+')),
      m_desceOrdenacaoAnterior(c, moveVizinho("relatorioordenacao", '-')),
      m_sobeProximoOrdenacao(c, moveVizinho("relatorioordenacao", '+'))
{
    setObjectName(QStringLiteral("DMRelatorio"));

    // The editable list of the module's reports; zebrado is read but hidden (see below).
    m_listaRelatorio = consulta(c, kColunasRelatorio + kDataLista + QStringLiteral(", r.zebrado") + kDoModulo,
                                Gravacao::Cacheada);
    // Read only, never written: the search window wraps it in its own statement with the user's
    // filters, and the module's condition stays inside, so the two never mix.
    m_pesquisaRelatorio = consulta(c, kColunasRelatorio + kDataLista + kDoModulo, Gravacao::Nenhuma);
    // The search matches the user's text regardless of letter case.
    m_pesquisaRelatorio->setFilterCaseInsensitive(true);
    for (Query* q : {m_listaRelatorio.get(), m_pesquisaRelatorio.get()}) {
        q->setSortField(QStringLiteral("datarelatorio"), QStringLiteral("datacriacao"));
        // Both lists hide the module, the number, the file and the real date that sorting uses.
        oculta(*q, {"modulo", "numerorelatorio", "arquivorelatorio", "datacriacao"});
    }
    // Only the editable list also hides the date text and zebrado; the search shows the date.
    oculta(*m_listaRelatorio, {"datarelatorio", "zebrado"});
    // The record being edited, read through kDoRegistro, so its date is a real date.
    m_tabRelatorio = registro(c, kColunasRelatorio + kDoRegistro, "codrelatorio", Gravacao::Cacheada);

    // Each posted column is written at once: the moves and marks below work on the table.
    m_tabCampo = registro(c, kColunasCampo + kDoRelatorioCampo + kPorPosicaoCampo, "codrelatoriocampo",
                          Gravacao::Imediata);
    // Everything is hidden except caption and visivel, the two columns the user sees and changes
    // in the field grid.
    oculta(*m_tabCampo, {"codrelatoriocampo", "codrelatorio", "campo", "posicao", "largura", "totalizar",
                         "tipocampo", "alinhamento", "formula", "formato"});
    // One calculated column, picked by both the report and the field key, with agrupar as well.
    m_tabCampoCalculado = registro(c,
                                   kColunasCampo + QStringLiteral(", rc.agrupar") + kDoRelatorioCampo +
                                       QStringLiteral(" and rc.codrelatoriocampo = :codrelatoriocampo"),
                                   "codrelatoriocampo", Gravacao::Cacheada);
    // Only the visible integer and decimal columns, which are the fields a formula can use.
    m_listaCampoCalcular = consulta(c,
                                    kListaCampos + kDoRelatorioCampo +
                                        QStringLiteral(" and rc.tipocampo in ('TFloatField', 'TIntegerField')"
                                                       " and rc.visivel is true order by rc.caption"),
                                    Gravacao::Nenhuma);
    // The next position for a new field; field positions start at 0.
    m_ultimaPosicao = consulta(c, proximaPosicao("relatoriocampo", 0), Gravacao::Nenhuma);

    // Ordered by key, so filters keep the order in which they were created.
    m_listaFiltro =
        consulta(c, kFiltros + QStringLiteral(" order by rf.codrelatoriofiltro"), Gravacao::Nenhuma);
    oculta(*m_listaFiltro, {"codrelatoriofiltro", "codrelatorio", "campo", "posicao", "tipocampo"});
    m_tabFiltro = registro(c, kFiltros + QStringLiteral(" and rf.codrelatoriofiltro = :codrelatoriofiltro"),
                           "codrelatoriofiltro", Gravacao::Cacheada);
    // Columns that a filter may be on, visible or not, except boolean and calculated ones;
    // tipocampo comes along with each.
    m_listaCamposFiltro =
        consulta(c,
                 kListaCampos + QStringLiteral(", rc.tipocampo") + kDoRelatorioCampo +
                     QStringLiteral(" and rc.tipocampo not in ('TBooleanField', 'Calculado')"
                                    " order by rc.caption"),
                 Gravacao::Nenhuma);

    // decrescente is given as the yes/no field for ConsultaModulo.
    m_listaOrdenacao =
        consulta(c, kOrdenacoes + kPorPosicaoOrdenacao, Gravacao::Nenhuma, QStringLiteral("decrescente"));
    oculta(*m_listaOrdenacao, {"codrelatorioordenacao", "codrelatorio", "campo"});
    m_tabOrdenacao =
        registro(c, kOrdenacoes + QStringLiteral(" and ro.codrelatorioordenacao = :codrelatorioordenacao"),
                 "codrelatorioordenacao", Gravacao::Cacheada);
    // Unlike the filter choices, only visible columns may be ordered by; boolean and calculated
    // ones are left out here too.
    m_listaCamposOrdenacao =
        consulta(c,
                 kListaCampos + kDoRelatorioCampo +
                     QStringLiteral(" and rc.visivel is true and rc.tipocampo not in "
                                    "('TBooleanField', 'Calculado') order by rc.caption"),
                 Gravacao::Nenhuma);
    // Ordering positions start at 1, not 0 as for fields.
    m_ultimaPosicaoOrdenacao = consulta(c, proximaPosicao("relatorioordenacao", 1), Gravacao::Nenhuma);
    // The titles a user picks from, as Portuguese orders them whatever the server's collation.
    for (Query* titulos :
         {m_listaCampoCalcular.get(), m_listaCamposFiltro.get(), m_listaCamposOrdenacao.get()})
        titulos->setIndexFieldNames(QStringLiteral("caption"));

    // The printing read of the definition: the same SQL as m_tabRelatorio, never written.
    m_relatorio = consulta(c, kColunasRelatorio + kDoRegistro, Gravacao::Nenhuma);
    // Only visible columns, by posicao and then by key, the order in which they print.
    m_campos = consulta(
        c, kColunasCampo + kDoRelatorioCampo + QStringLiteral(" and rc.visivel is true") + kPorPosicaoCampo,
        Gravacao::Nenhuma);
    // Filters by key and orderings by position, read for printing.
    m_filtro = consulta(c, kFiltros + QStringLiteral(" order by rf.codrelatoriofiltro"), Gravacao::Cacheada);
    m_ordenacao = consulta(c, kOrdenacoes + kPorPosicaoOrdenacao, Gravacao::Cacheada);
    // Created with no statement; the printing code gives it the module's list SQL before opening
    // it.
    m_imprimeRelatorio = std::make_unique<Query>(c);

    // Only the list queries and the print query get a data source; all are owned by this module
    // and named for lookup.
    m_dsListaRelatorio = fonte(*m_listaRelatorio, "DSListaRelatorio", this);
    m_dsListaCampoCalcular = fonte(*m_listaCampoCalcular, "DSListaCampoCalcular", this);
    m_dsListaFiltro = fonte(*m_listaFiltro, "DSListaFiltro", this);
    m_dsListaCamposFiltro = fonte(*m_listaCamposFiltro, "DSListaCamposFiltro", this);
    m_dsListaOrdenacao = fonte(*m_listaOrdenacao, "DSListaOrdenacao", this);
    m_dsListaCamposOrdenacao = fonte(*m_listaCamposOrdenacao, "DSListaCamposOrdenacao", this);
    m_dsImprimeRelatorio = fonte(*m_imprimeRelatorio, "DSImprimeRelatorio", this);
}

TDMRelatorio::~TDMRelatorio() = default;

// A reference to the TDMRelatorio that ModuloDados provides; the caller does not own it.
TDMRelatorio& DMRelatorio()
{
    return ModuloDados<TDMRelatorio>();
}
