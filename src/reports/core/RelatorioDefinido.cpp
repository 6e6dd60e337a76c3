/*
 * Loads a stored report definition, wraps a module's list statement with the report's filter
 * conditions, and turns the resulting rows into the engine's report definition and row source.
 * CarregaRelatorio reads the report and its columns, filters, orderings and formula-eligible
 * columns into a DefinicaoRelatorio. AbreConsultaRelatorio opens the list once with a false
 * condition to learn its fields, resolves each filter and ordering against them, then reopens the
 * list with the conditions and sets the ordering as index field names. RelatorioMontado maps each
 * column to either a query field or a vector of formula values computed up front, and logs the
 * first failure of each calculated column. MontaRelatorio chains the last two on
 * QImprimeRelatorio.
 */
#include "reports/core/RelatorioDefinido.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/data/WriteStatements.h"
#include "reports/core/TDMRelatorio.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

namespace {
const QString kCodigo = QStringLiteral("codrelatorio");

Query& abre(Query& q, int codrelatorio)
{
    // The close comes first so the new code takes effect on open.
    q.close();
    q.setParam(kCodigo, codrelatorio);
    q.open();
    return q;
}

// Calls `linha` on each row of an open query, from the first.
template <typename F> void percorre(Query& q, F&& linha)
{
    // Leaves the cursor at eof.
    for (q.first(); !q.eof(); q.next())
        linha();
}

QString texto(const Query& q, const char* campo)
{
    return q.fieldByName(QString::fromLatin1(campo)).asString();
}

CellAlignment alinhamento(const QString& valor)
{
    if (valor == QStringLiteral("Centralizado"))
        return CellAlignment::Center;
    if (valor == QStringLiteral("Direita"))
        return CellAlignment::Right;
    // Any other value, the empty one included, aligns left.
    return CellAlignment::Left;
}

NumberFormat formato(const QString& valor)
{
    static const QHash<QString, NumberFormat> formatos = {
        {QStringLiteral("2 Casas Decimais"), NumberFormat::Fixed2},
        {QStringLiteral("4 Casas Decimais"), NumberFormat::Fixed4},
        {QStringLiteral("R$ 2 Casas Decimais"), NumberFormat::Money2},
        {QStringLiteral("R$ 4 Casas Decimais"), NumberFormat::Money4},
    };
    // An unknown or empty format gives NumberFormat::None.
    return formatos.value(valor, NumberFormat::None);
}

// Names bound by the conditions: none the list statement uses.
QString parametroLivre(const QStringList& usados, int& numero)
{
    // `numero` is carried across calls, so each filter gets a new name. Names the list already
    // binds are skipped without regard to case: if the list uses relatoriofiltro2, the names
    // handed out are relatoriofiltro1 and then relatoriofiltro3.
    QString nome;
    do
        nome = QStringLiteral("relatoriofiltro") + QString::number(++numero);
    while (usados.contains(nome, Qt::CaseInsensitive));
    return nome;
}

void abreComParametros(Query& q, const QString& sql, const QVariantMap& lista, const QVariantMap& condicoes)
{
    q.close();
    q.setSql(sql);
    const QStringList nomes = q.paramNames();
    // The list's parameters are set only when the statement names them. Condition parameters are
    // always set, since their names come from parametroLivre.
    for (auto it = lista.cbegin(); it != lista.cend(); ++it)
        if (nomes.contains(it.key(), Qt::CaseInsensitive))
            q.setParam(it.key(), it.value());
    for (auto it = condicoes.cbegin(); it != condicoes.cend(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
}

// The list's field named `campo` as the report stores it; a column the list lacks is an error.
const Field& campoDaLista(const Query& q, const QString& campo, const QString& uso)
{
    const Field* f = q.findField(campo);
    // The error names the use, such as the filter, ordering, column or formula, together with the
    // missing field.
    if (!f)
        throw DbError(QStringLiteral("%1 \"%2\" não existe na lista do módulo").arg(uso, campo));
    return *f;
}

// A cell as the engine takes it: numbers and dates as values it formats, the rest as text.
QVariant celula(Field::Kind tipo, const QVariant& valor)
{
    // A null becomes an empty string whatever the kind, so an empty cell prints blank instead of 0
    // or a default date.
    if (valor.isNull())
        return QString();
    switch (tipo) {
    case Field::Kind::Smallint:
    case Field::Kind::Integer:
    case Field::Kind::Largeint:
        // Integer kinds are handed over as qlonglong and decimal kinds as double, so the engine
        // can format and sum them.
        return valor.toLongLong();
    case Field::Kind::Float:
    case Field::Kind::Bcd:
    case Field::Kind::FmtBcd:
        return valor.toDouble();
    case Field::Kind::Date:
        return valor.toDate();
    case Field::Kind::DateTime:
        return valor.toDateTime();
    case Field::Kind::Time:
        // A time is handed over as text, so it is not formatted as a date.
        return valor.toTime().toString(QStringLiteral("HH:mm:ss"));
    case Field::Kind::Boolean:
        // As the module lists show it.
        return valor.toBool() ? QStringLiteral("Sim") : QStringLiteral("Não");
    case Field::Kind::Blob:
        return QString();
    case Field::Kind::String:
    case Field::Kind::Memo:
        break;
    }
    // String, Memo, and any kind the switch does not return for, fall back to text.
    return valor.toString();
}
} // namespace

RelatorioInexistente::RelatorioInexistente(int codrelatorio)
    : std::runtime_error(QStringLiteral("Relatório %1 não existe").arg(codrelatorio).toStdString())
{}

FiltroRecusado::FiltroRecusado(const FiltroRelatorio& filtro, const QString& valor)
    : std::runtime_error(QStringLiteral("Valor Digitado Incorretamente no filtro \"%1\": \"%2\"")
                             .arg(RotuloFiltro(filtro), valor)
                             .toStdString())
{}

DefinicaoRelatorio CarregaRelatorio(TDMRelatorio& dm, int codrelatorio)
{
    Query& relatorio = abre(dm.QRelatorio(), codrelatorio);
    if (relatorio.isEmpty())
        throw RelatorioInexistente(codrelatorio);
    DefinicaoRelatorio d;
    d.codrelatorio = codrelatorio;
    d.nomerelatorio = texto(relatorio, "nomerelatorio");
    d.modulo = texto(relatorio, "modulo");
    d.orientacao = texto(relatorio, "orientacao");
    const Field& fonte = relatorio.fieldByName(QStringLiteral("tamanhofonte"));
    // A positive tamanhofonte is used; a null, zero or negative size gives 10.
    d.tamanhofonte = !fonte.isNull() && fonte.asInteger() > 0 ? fonte.asInteger() : 10;
    d.zebrado = relatorio.fieldByName(QStringLiteral("zebrado")).asBoolean();

    Query& campos = abre(dm.QCampos(), codrelatorio);
    percorre(campos, [&] {
        ColunaRelatorio c;
        c.campo = texto(campos, "campo");
        c.caption = texto(campos, "caption");
        c.tipocampo = texto(campos, "tipocampo");
        c.alinhamento = texto(campos, "alinhamento");
        c.formato = texto(campos, "formato");
        c.formula = texto(campos, "formula");
        c.largura = campos.fieldByName(QStringLiteral("largura")).asFloat();
        c.totalizar = campos.fieldByName(QStringLiteral("totalizar")).asBoolean();
        d.colunas << c;
    });
    Query& filtros = abre(dm.QFiltro(), codrelatorio);
    percorre(filtros, [&] {
        d.filtros << FiltroRelatorio{texto(filtros, "campo"), texto(filtros, "caption"),
                                     texto(filtros, "filtro"), texto(filtros, "tipocampo"),
                                     texto(filtros, "valorpadrao")};
    });
    Query& ordenacoes = abre(dm.QOrdenacao(), codrelatorio);
    percorre(ordenacoes, [&] {
        d.ordenacoes << OrdenacaoRelatorio{texto(ordenacoes, "campo"), texto(ordenacoes, "caption"),
                                           ordenacoes.fieldByName(QStringLiteral("decrescente")).asBoolean()};
    });
    // These are the title and field pairs a formula may quote, read from the query's own choice of
    // columns.
    Query& calculaveis = abre(dm.QListaCampoCalcular(), codrelatorio);
    percorre(calculaveis, [&] {
        d.camposFormula << FormulaRelatorio::Campo{texto(calculaveis, "caption"),
                                                   texto(calculaveis, "campo")};
    });
    return d;
}

TTipoValor TipoValorFiltro(const QString& tipocampo)
{
    // Only these class names are recognised. Anything else, TDateTimeField included, gives
    // TNenhum.
    static const QStringList inteiros = {QStringLiteral("TIntegerField"), QStringLiteral("TSmallintField"),
                                         QStringLiteral("TLargeintField")};
    static const QStringList decimais = {QStringLiteral("TFloatField"), QStringLiteral("TBCDField"),
                                         QStringLiteral("TFMTBCDField")};
    if (inteiros.contains(tipocampo))
        return TInteiro;
    if (decimais.contains(tipocampo))
        return TFloat;
    if (tipocampo == QStringLiteral("TDateField"))
        return TData;
    return TNenhum;
}

QString RotuloFiltro(const FiltroRelatorio& filtro)
{
    // Joins the caption and the filter text, so caption "Cliente" and filter "Igual" give "Cliente
    // (Igual)".
    return filtro.caption + QStringLiteral(" (") + filtro.filtro + QLatin1Char(')');
}

bool ValorAceito(const FiltroRelatorio& filtro, const QString& valor)
{
    return ValorFiltroValido(TipoValorFiltro(filtro.tipocampo), valor);
}

CondicaoFiltro CondicaoFiltroRelatorio(const FiltroRelatorio& filtro, const QString& valor,
                                       const QString& parametro)
{
    // The value is checked against the kind its tipocampo gives, and a refused value throws
    // FiltroRecusado naming the filter.
    const QString coluna = quotedColumn(filtro.campo);
    if (!ValorAceito(filtro, valor))
        throw FiltroRecusado(filtro, valor);
    return MontaCondicaoFiltro(TipoValorFiltro(filtro.tipocampo), coluna, filtro.filtro, valor, parametro);
}

QStringList ValoresPadrao(const DefinicaoRelatorio& definicao)
{
    QStringList valores;
    // One value per filter in the same order, which is what AbreConsultaRelatorio requires.
    for (const FiltroRelatorio& f : definicao.filtros)
        valores << f.valorpadrao;
    return valores;
}

void SubstituiValorFiltro(const DefinicaoRelatorio& definicao, QStringList& valores, const QString& campo,
                          int ordem, const QString& valor)
{
    QList<qsizetype> doCampo;
    // Collects, without regard to case, the positions of the filters on `campo`, going only as far
    // as the shorter of the two lists.
    for (qsizetype i = 0; i < definicao.filtros.size() && i < valores.size(); ++i)
        if (definicao.filtros.at(i).campo.compare(campo, Qt::CaseInsensitive) == 0)
            doCampo.append(i);
    const auto recusa = [](const QString& motivo) { throw std::invalid_argument(motivo.toStdString()); };
    if (doCampo.isEmpty())
        recusa(QStringLiteral("O relatório não tem filtro no campo \"%1\"").arg(campo));
    // A from-to pair on one field must not collapse to one value: the filters are named.
    const auto nomes = [&] {
        QStringList lista;
        for (qsizetype n = 0; n < doCampo.size(); ++n)
            lista << QStringLiteral("%1[%2] \"%3\"")
                         .arg(campo, QString::number(n + 1), definicao.filtros.at(doCampo[n]).filtro);
        return lista.join(QStringLiteral(", "));
    };
    // `ordem` 0 means the only filter on the field and is allowed only when there is one;
    // otherwise `ordem` counts from 1. With two filters on "data", 0 is refused and the message
    // names data[1] and data[2], while 2 writes the second filter's value.
    if (ordem == 0 && doCampo.size() > 1)
        recusa(QStringLiteral("O relatório tem mais de um filtro no campo \"%1\": %2; escolha um com %1[N]")
                   .arg(campo, nomes()));
    // A negative `ordem`, or one past the number of filters on the field, is refused with the
    // valid choices.
    if (ordem < 0 || ordem > doCampo.size())
        recusa(QStringLiteral("O relatório não tem o filtro %1[%2]: %3")
                   .arg(campo, QString::number(ordem), nomes()));
    valores[doCampo.at(ordem == 0 ? 0 : ordem - 1)] = valor;
}

QString SqlRelatorio(const QString& lista, const QStringList& condicoes)
{
    // A closing semicolon would end the statement inside the parentheses, and a closing line
    // comment would swallow them.
    static const QRegularExpression fim(QStringLiteral("[\\s;]+$"));
    // Trailing whitespace and semicolons are removed, so "select ... ;  " ends at its last clause.
    QString original = lista;
    original.remove(fim);
    // The list becomes a derived table named relatorio, so conditions name its output columns.
    // Conditions "a = :x" and "b > 1" give "select * from (...\n) relatorio where a = :x and b >
    // 1".
    QString sql = QStringLiteral("select * from (") + original + QStringLiteral("\n) relatorio");
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" where ") + condicoes.join(QStringLiteral(" and "));
    return sql;
}

void AbreConsultaRelatorio(Query& q, const DefinicaoRelatorio& definicao, const ListaModulo& lista,
                           const QStringList& valores)
{
    // A count that does not match is refused before anything is opened.
    if (valores.size() != definicao.filtros.size())
        throw std::invalid_argument("um valor por filtro do relatório");
    if (lista.sql.trimmed().isEmpty())
        throw std::invalid_argument(QStringLiteral("O módulo \"%1\" não tem lista para o relatório")
                                        .arg(definicao.modulo)
                                        .toStdString());
    // The columns the list gives, as its fields report them, before a condition names one.
    q.setIndexFieldNames(QString());
    q.setFiltered(false);
    // The "false" condition returns fields but no rows. paramNames then gives the names the list
    // binds, which the generated names avoid.
    abreComParametros(q, SqlRelatorio(lista.sql, {QStringLiteral("false")}), lista.parametros, {});
    const QStringList usados = q.paramNames();

    QStringList condicoes;
    QVariantMap parametros;
    int numero = 0;
    for (qsizetype i = 0; i < definicao.filtros.size(); ++i) {
        // The column named as the list's field reports it.
        FiltroRelatorio f = definicao.filtros.at(i);
        // Works on a copy, so the definition is unchanged; the field name is replaced with the
        // list's own spelling.
        f.campo = campoDaLista(q, f.campo, QStringLiteral("O campo do filtro")).name();
        const CondicaoFiltro c = CondicaoFiltroRelatorio(f, valores.at(i), parametroLivre(usados, numero));
        // A filter whose condition comes back empty adds nothing to the statement.
        if (c.isEmpty())
            continue;
        condicoes << c.sql.trimmed();
        parametros.insert(c.parametros);
    }
    QStringList chaves;
    for (const OrdenacaoRelatorio& o : definicao.ordenacoes) {
        const Field& f = campoDaLista(q, o.campo, QStringLiteral("O campo da ordenação"));
        // The orderings become index field names such as "a, b desc", applied after the open
        // rather than written into the SQL.
        chaves << f.name() + (o.decrescente ? QStringLiteral(" desc") : QString());
    }

    abreComParametros(q, SqlRelatorio(lista.sql, condicoes), lista.parametros, parametros);
    if (!chaves.isEmpty())
        q.setIndexFieldNames(chaves.join(QStringLiteral(", ")));
}

// The rows the engine reads: the query's cells for the ordinary columns, the values computed
// once for the calculated ones.
class RelatorioMontado::Linhas : public ReportRows
{
public:
    struct Coluna
    {
        int campo = -1;     // the query's field of an ordinary column
        Field::Kind tipo{}; // its kind
        int calculada = -1; // else the index in m_calculadas
    };

    Linhas(const Query& q, std::vector<Coluna> colunas, std::vector<std::vector<QVariant>> calculadas)
        : m_q(q), m_colunas(std::move(colunas)), m_calculadas(std::move(calculadas))
    {}

    // Counts the query's records each time it is asked, without caching the number.
    int rowCount() const override { return m_q.recordCount(); }
    QVariant value(int row, int column) const override
    {
        const Coluna& c = m_colunas[size_t(column)];
        if (c.calculada >= 0)
            return m_calculadas[size_t(c.calculada)][size_t(row)];
        // Ordinary cells are read by field index and converted for their kind by celula.
        return celula(c.tipo, m_q.valueAt(row, c.campo));
    }

private:
    // Only a reference is kept, so the query must stay open and unchanged while the engine reads
    // the rows.
    const Query& m_q;
    std::vector<Coluna> m_colunas;
    std::vector<std::vector<QVariant>> m_calculadas; // per calculated column, per row
};

RelatorioMontado::RelatorioMontado(const DefinicaoRelatorio& d, const Query& linhas, const QString& empresa,
                                   const QDateTime& impressoEm)
{
    // Only the exact text "Retrato" gives portrait; any other value, the empty one included, gives
    // landscape.
    m_definicao.orientation = d.orientacao == QStringLiteral("Retrato") ? ReportOrientation::Portrait
                                                                        : ReportOrientation::Landscape;
    m_definicao.title = d.nomerelatorio;
    m_definicao.company = empresa;
    m_definicao.printedAt = impressoEm;
    m_definicao.rowHeight = RowHeightForFontSize(d.tamanhofonte);
    m_definicao.shading = d.zebrado;

    // The same Arial font, at the report's size, is used for every column.
    QFont fonte(QStringLiteral("Arial"));
    fonte.setPointSize(d.tamanhofonte);
    std::vector<Linhas::Coluna> colunas;
    std::vector<std::vector<QVariant>> calculadas;
    for (const ColunaRelatorio& c : d.colunas) {
        ReportColumn rc;
        rc.title = c.caption;
        rc.width = c.largura;
        rc.alignment = alinhamento(c.alinhamento);
        rc.format = formato(c.formato);
        rc.font = fonte;
        // A calculated column is always summed, as the suite prints it.
        rc.sum = c.calculada() || c.totalizar;
        m_definicao.columns << rc;

        Linhas::Coluna coluna;
        if (!c.calculada()) {
            // An ordinary column must exist in the result, otherwise campoDaLista throws and the
            // report is not built.
            const Field& f = campoDaLista(linhas, c.campo, QStringLiteral("O campo da coluna"));
            coluna.campo = f.index();
            coluna.tipo = f.kind();
            colunas.push_back(coluna);
            continue;
        }
        // The formula is compiled again for each calculated column each time a report is built.
        FormulaRelatorio formula(c.formula, d.camposFormula);
        std::vector<int> lidos;
        for (const QString& campo : formula.campos())
            lidos.push_back(campoDaLista(linhas, campo, QStringLiteral("O campo da fórmula")).index());
        std::vector<QVariant> valores(size_t(linhas.recordCount()));
        QString primeiraFalha;
        QList<QVariant> entrada;
        // Every row is computed up front. A row whose formula fails, or that has a null value,
        // holds an empty string.
        for (int row = 0; row < linhas.recordCount(); ++row) {
            entrada.clear();
            for (int campo : lidos)
                entrada << linhas.valueAt(row, campo);
            QString falha;
            const std::optional<double> v = formula.avalia(entrada, &falha);
            valores[size_t(row)] = v ? QVariant(*v) : QVariant(QString());
            // Only the first failure of a column is kept, so a column that fails on 500 rows gives
            // one message.
            if (!falha.isEmpty() && primeiraFalha.isEmpty())
                primeiraFalha = falha;
        }
        // With no rows, avalia never runs, so the formula's own error is recorded here instead.
        if (!formula.erro().isEmpty() && primeiraFalha.isEmpty())
            primeiraFalha = formula.erro();
        if (!primeiraFalha.isEmpty())
            m_falhas
                << QStringLiteral("Campo \"%1\" (fórmula %2): %3").arg(c.caption, c.formula, primeiraFalha);
        coluna.calculada = int(calculadas.size());
        calculadas.push_back(std::move(valores));
        colunas.push_back(coluna);
    }
    m_linhas = std::make_unique<Linhas>(linhas, std::move(colunas), std::move(calculadas));
    // All failures are logged together in one entry joined with "; ", and the report still prints
    // with the failing cells blank.
    if (!m_falhas.isEmpty())
        GravaLogErro(
            TDMRelatorio::Modulo(), QStringLiteral("relatoriocampo"), false,
            QStringLiteral("Relatório %1 \"%2\": %3")
                .arg(QString::number(d.codrelatorio), d.nomerelatorio, m_falhas.join(QStringLiteral("; "))),
            QStringLiteral("ImprimeRelatorio"));
}

RelatorioMontado::~RelatorioMontado() = default;

const ReportRows& RelatorioMontado::linhas() const
{
    // The constructor always sets m_linhas, so this dereference has a target.
    return *m_linhas;
}

std::unique_ptr<RelatorioMontado> MontaRelatorio(TDMRelatorio& dm, const DefinicaoRelatorio& definicao,
                                                 const ListaModulo& lista, const QStringList& valores,
                                                 const QString& empresa, const QDateTime& impressoEm)
{
    // The same QImprimeRelatorio query is opened and then referenced by the result, so a later
    // build reopens the rows an earlier one still points to.
    AbreConsultaRelatorio(dm.QImprimeRelatorio(), definicao, lista, valores);
    return std::make_unique<RelatorioMontado>(definicao, dm.QImprimeRelatorio(), empresa, impressoEm);
}
