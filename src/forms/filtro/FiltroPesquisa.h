#pragma once

#include "base/CondicaoFiltro.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

class Query;

// The typed filters of the search window, sent to the database: each one a condition on one
// column with its value bound by name, over the search statement wrapped as it was written,
// so a statement with its own where clause and parameters keeps working.

// The kind of value a filter dialog asks for.
enum class TipoFiltro { Texto, Inteiro, Decimal, Data, Opcao };

// The filters added since the last "Limpar ": the where clause and the values it binds.
struct FiltrosPesquisa
{
    QString clausula;    // " where " + first + " and " + second ..., empty when none
    QVariantMap valores; // parameter name (without the colon) -> typed value
    int numerados = 0;   // parameter names handed out so far
    bool isEmpty() const { return clausula.isEmpty(); }
};

// The operator words of a dialog, in list order; none for the boolean one.
QStringList OperadoresFiltro(TipoFiltro tipo);

// The condition of one filter: `coluna` checked as a plain name and quoted as it is written,
// `valor` bound as `parametro`, and in `texto` the entry the memo of applied filters shows
// ("Cidade Igual Sinop"); `textoValor` is the value as the user sees it. The boolean filter
// binds nothing: it tests `valor` as "is true" or "is false". Throws std::invalid_argument for
// an operator the kind does not have, DbError for a column that is not a plain name.
CondicaoFiltro CondicaoPesquisa(TipoFiltro tipo, const QString& coluna, const QString& caption,
                                const QString& operador, const QVariant& valor, const QString& textoValor,
                                const QString& parametro);

// A parameter name no condition added so far and no parameter of the statement uses.
QString NovoParametroFiltro(FiltrosPesquisa& filtros, const Query& pesquisa);

// The statement that the search runs: the original alone without filters, else the original
// wrapped, "select * from (<original>) pesquisa" followed by the where clause.
QString SqlComFiltros(const QString& sqlOriginal, const QString& clausula);

// The memo of applied filters after one more entry: the entry alone in an empty memo, else on
// a line of its own beginning with " | ".
QString AcrescentaFiltroMemo(const QString& memo, const QString& entrada);

// Adds the condition and runs the search again with it. A condition the server refuses is
// taken back: the search reopens as it was and the server's error is thrown. The in-memory
// search filter stays in force on the new rows.
void AplicaCondicao(Query& pesquisa, const QString& sqlOriginal, FiltrosPesquisa& filtros,
                    const CondicaoFiltro& condicao);

// Runs the original statement again, without filters.
void RemoveFiltros(Query& pesquisa, const QString& sqlOriginal, FiltrosPesquisa& filtros);
