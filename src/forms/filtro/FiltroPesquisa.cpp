/*
 * Turns each dialog's choice into SQL text with named values and reruns the search with all of
 * them. CondicaoPesquisa builds one condition, AplicaCondicao adds it to the FiltrosPesquisa, and
 * reabre rebuilds the statement through SqlComFiltros and binds every value gathered so far.
 * FiltrosPesquisa carries the clause, the values and the name counter between calls, and
 * RemoveFiltros resets it.
 */
#include "forms/filtro/FiltroPesquisa.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/Query.h"
#include "platform/data/WriteStatements.h"

#include <QRegularExpression>
#include <stdexcept>

namespace {
const QString kIgual = QStringLiteral("Igual");
const QString kDiferente = QStringLiteral("Diferente");
const QString kContem = QStringLiteral("Contém");

// CondicaoPesquisa has already refused any operator outside the list, so the last case is always
// Contém. Example: column "nome", Igual and ":filtro1" give " upper (nome) = upper(:filtro1)".
QString comparacaoTexto(const QString& coluna, const QString& operador, const QString& marcador)
{
    if (operador == kIgual)
        return QStringLiteral(" upper (") + coluna + QStringLiteral(") = upper(") + marcador +
               QLatin1Char(')');
    if (operador == kDiferente)
        return QStringLiteral(" upper (") + coluna + QStringLiteral(") <> upper(") + marcador +
               QLatin1Char(')');
    return QLatin1Char(' ') + coluna + OperadorFiltro(kContem) + marcador + EscapeContem();
}

void reabre(Query& pesquisa, const QString& sqlOriginal, const FiltrosPesquisa& filtros)
{
    // All values are bound again on each reopen because the clause refers to every parameter added
    // so far.
    pesquisa.close();
    pesquisa.setSql(SqlComFiltros(sqlOriginal, filtros.clausula));
    for (auto it = filtros.valores.cbegin(); it != filtros.valores.cend(); ++it)
        pesquisa.setParam(it.key(), it.value());
    pesquisa.open();
}

} // namespace

QStringList OperadoresFiltro(TipoFiltro tipo)
{
    switch (tipo) {
    case TipoFiltro::Texto:
        return {kIgual, kDiferente, kContem};
    case TipoFiltro::Inteiro:
    case TipoFiltro::Decimal:
        return {QStringLiteral("Maior ou Igual"),
                QStringLiteral("Menor ou Igual"),
                QStringLiteral("Maior"),
                QStringLiteral("Menor"),
                kIgual,
                kDiferente};
    case TipoFiltro::Data:
        return {kIgual, QStringLiteral("Menor ou Igual"), QStringLiteral("Menor"), QStringLiteral("Maior"),
                QStringLiteral("Maior ou Igual")};
    case TipoFiltro::Opcao:
        break;
    }
    return {};
}

CondicaoFiltro CondicaoPesquisa(TipoFiltro tipo, const QString& coluna, const QString& caption,
                                const QString& operador, const QVariant& valor, const QString& textoValor,
                                const QString& parametro)
{
    // Quoted as the field reports it: a column with capitals, or named like a keyword or a
    // function (user, current_date), stays that column.
    const QString c = quotedColumn(coluna);
    CondicaoFiltro condicao;
    // The boolean case binds nothing and skips the operator check, because its operator list is
    // empty.
    if (tipo == TipoFiltro::Opcao) {
        const bool marcado = valor.toBool();
        condicao.sql =
            QLatin1Char(' ') + c + (marcado ? QStringLiteral(" is true ") : QStringLiteral(" is false "));
        condicao.texto =
            caption + QLatin1Char(' ') + (marcado ? QStringLiteral("Sim") : QStringLiteral("Não"));
        return condicao;
    }
    if (!OperadoresFiltro(tipo).contains(operador))
        throw std::invalid_argument("Operador de filtro desconhecido: " + operador.toStdString());
    const QString marcador = QLatin1Char(':') + checkedIdentifier(parametro);
    if (tipo == TipoFiltro::Texto) {
        condicao.sql = comparacaoTexto(c, operador, marcador);
        // A Contém value is bound as the pattern that PadraoContem builds. Numbers and dates are
        // bound below as their typed QVariant, not as text.
        condicao.parametros.insert(parametro,
                                   operador == kContem ? PadraoContem(valor.toString()) : valor.toString());
    } else {
        condicao.sql = QLatin1Char(' ') + c + OperadorFiltro(operador) + marcador + QLatin1Char(' ');
        condicao.parametros.insert(parametro, valor);
    }
    condicao.texto = caption + QLatin1Char(' ') + operador + QLatin1Char(' ') + textoValor;
    return condicao;
}

QString NovoParametroFiltro(FiltrosPesquisa& filtros, const Query& pesquisa)
{
    QString nome;
    // The counter always advances, so a name is never handed out twice. A name that the statement
    // uses (ignoring case) or an earlier condition uses is skipped: with the counter at 0 and
    // :filtro1 in the statement, the result is filtro2 and the counter ends at 2.
    do
        nome = QStringLiteral("filtro") + QString::number(++filtros.numerados);
    while (pesquisa.paramNames().contains(nome, Qt::CaseInsensitive) || filtros.valores.contains(nome));
    return nome;
}

QString SqlComFiltros(const QString& sqlOriginal, const QString& clausula)
{
    if (clausula.isEmpty())
        return sqlOriginal;
    // A closing semicolon would end the statement inside the parentheses, and a closing line
    // comment would swallow them.
    static const QRegularExpression fim(QStringLiteral("[\\s;]+$"));
    QString original = sqlOriginal;
    // Example: "select * from t;  " becomes "select * from (select * from t\n) pesquisa where
    // ...".
    original.remove(fim);
    return QStringLiteral("select * from (") + original + QStringLiteral("\n) pesquisa") + clausula;
}

QString AcrescentaFiltroMemo(const QString& memo, const QString& entrada)
{
    return memo.isEmpty() ? entrada : memo + QStringLiteral("\n | ") + entrada;
}

void AplicaCondicao(Query& pesquisa, const QString& sqlOriginal, FiltrosPesquisa& filtros,
                    const CondicaoFiltro& condicao)
{
    // The copy is taken after NovoParametroFiltro has advanced the counter, so a rollback restores
    // the clause and the values but leaves the counter advanced.
    const FiltrosPesquisa antes = filtros;
    filtros.clausula =
        (filtros.isEmpty() ? QStringLiteral(" where ") : filtros.clausula + QStringLiteral(" and ")) +
        condicao.sql;
    filtros.valores.insert(condicao.parametros);
    try {
        reabre(pesquisa, sqlOriginal, filtros);
    } catch (const std::exception&) {
        filtros = antes;
        // If the previous statement also fails to reopen, that error is only logged; the rethrow
        // below passes on the first error.
        try {
            reabre(pesquisa, sqlOriginal, filtros);
        } catch (const std::exception& e) {
            // The refusal is what the user is told; this one only goes to the log.
            GravaLogErro(QStringLiteral("TFPesquisaPadrao"), QString(), false, QString::fromUtf8(e.what()),
                         QStringLiteral("AdicionaFiltro"));
        }
        throw;
    }
}

void RemoveFiltros(Query& pesquisa, const QString& sqlOriginal, FiltrosPesquisa& filtros)
{
    filtros = FiltrosPesquisa{};
    reabre(pesquisa, sqlOriginal, filtros);
}
