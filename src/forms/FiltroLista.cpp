/*
 * Builds in-memory filter expressions for list searches and applies them to a Query. Simple mode
 * matches the whole text against the sort fields taken from the query's index field names.
 * Advanced mode splits the text into words and requires each word to appear in some visible
 * column. PesquisaFiltrarLista reads the sort fields, builds the text with MontaFiltroPesquisa and
 * switches the filter on.
 */
#include "forms/FiltroLista.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "platform/data/Query.h"

#include <QRegularExpression>

namespace {
// A "like" term in the filter language: the pattern quoted with '' for a quote.
QString termo(const QString& campo, const QString& texto)
{
    // The pattern is wrapped in % so it matches anywhere, and quotes are doubled afterwards.
    // Example: field nome with text O'Neil gives nome like'%O''Neil%'.
    QString padrao = QLatin1Char('%') + texto + QLatin1Char('%');
    padrao.replace(QLatin1Char('\''), QStringLiteral("''"));
    return campo + QStringLiteral(" like'") + padrao + QLatin1Char('\'');
}

bool separaPalavras(QChar c)
{
    // Code points up to space cover the space, tab, newline and the other control characters.
    return c == QLatin1Char('*') || c.unicode() <= ' ';
}
} // namespace

QStringList ListaString(const QString& texto, const QString& separador)
{
    return texto.split(separador);
}

QStringList CamposOrdenacao(const QString& indexFieldNames)
{
    static const QRegularExpression separadores(QStringLiteral("[,;]"));
    QStringList campos;
    for (const QString& peca : indexFieldNames.split(separadores)) {
        // Example: " nomecidade DESC " splits into nomecidade and DESC and yields nomecidade. A
        // lone word "DESC" is kept as a field name, because stripping needs at least two words.
        QStringList palavras = peca.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (palavras.size() > 1 && (palavras.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ||
                                    palavras.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0))
            palavras.removeLast();
        if (!palavras.isEmpty())
            campos << palavras.join(QLatin1Char(' '));
    }
    return campos;
}

QStringList PalavrasPesquisa(const QString& texto)
{
    QStringList palavras;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // A "|" opens a quoted word only at the start of a word. The text up to the next "|", or
        // to the end, is taken verbatim, including blanks and "*". Example: "a |b c| d" gives a,
        // "b c", d. A bar inside a word, as in x|y, is an ordinary character.
        if (c == QLatin1Char('|') && atual.isEmpty()) {
            const qsizetype fim = texto.indexOf(QLatin1Char('|'), i + 1);
            const qsizetype ate = fim < 0 ? texto.size() : fim;
            atual = texto.mid(i + 1, ate - i - 1);
            // i is moved onto the closing bar so that the loop's increment skips past it.
            i = ate;
        } else if (separaPalavras(c)) {
            if (!atual.isEmpty())
                palavras << atual;
            atual.clear();
        } else {
            atual += c;
        }
    }
    if (!atual.isEmpty())
        palavras << atual;
    return palavras;
}

QString MontaFiltroPesquisa(const QString& texto, int modo, const QStringList& camposOrdenacao,
                            const QStringList& colunasVisiveis)
{
    if (texto.isEmpty())
        return {};
    QStringList termos;
    if (modo == 0) {
        for (const QString& campo : camposOrdenacao)
            termos << termo(campo, texto);
        // Example: fields nome and cidade with text ab give nome like'%ab%' or cidade like'%ab%'.
        // No sort fields gives the empty string.
        return termos.join(QStringLiteral(" or "));
    }
    // Any mode other than 0 is treated as advanced.
    if (colunasVisiveis.isEmpty())
        return {};
    QStringList grupos;
    for (const QString& palavra : PalavrasPesquisa(texto)) {
        QStringList grupo;
        for (const QString& coluna : colunasVisiveis)
            grupo << termo(coluna, palavra);
        // Example: words a and b over columns x and y give (x like'%a%' or y like'%a%') and (x
        // like'%b%' or y like'%b%'). A text made only of separators yields no words and an empty
        // filter.
        grupos << QLatin1Char('(') + grupo.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return grupos.join(QStringLiteral(" and "));
}

void PesquisaFiltrarLista(Query& lista, const QStringList& colunasVisiveis, const QString& texto, int modo)
{
    runGuarded(QStringLiteral("UFuncoesFormularioPadrao"), QStringLiteral("PesquisaFiltrarLista"), [&] {
        // An empty text switches the filter off and clears it.
        if (texto.isEmpty()) {
            lista.setFiltered(false);
            lista.setFilter(QString());
            return;
        }
        const QStringList campos = CamposOrdenacao(lista.indexFieldNames());
        // The alert does not stop the method. The filter built from no fields is the empty string,
        // and it is still set and switched on.
        if (modo == 0 && campos.isEmpty())
            ExibeAlerta(QStringLiteral("Selecione uma Coluna a ser Pesquisada!"), TAPressioneESC);
        lista.setFilterCaseInsensitive(true);
        lista.setFilter(MontaFiltroPesquisa(texto, modo, campos, colunasVisiveis));
        lista.setFiltered(true);
    });
}
