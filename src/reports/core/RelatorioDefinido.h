#pragma once

#include "base/CondicaoFiltro.h"
#include "database/ListasModulos.h"
#include "platform/report/ReportTypes.h"
#include "reports/core/FormulaRelatorio.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

class Query;
class TDMRelatorio;

// Printing a user-defined report, without a window: the definition read from its tables, the
// module's list run with the filters' conditions and sorted by the orderings, and what the
// report engine prints. The window (ImprimeRelatorio) and the command quorvane-relatorio both
// print through it, so they print the same text.

// A printed column; `tipocampo` "Calculado" is a calculated column, whose `formula` gives
// its value.
struct ColunaRelatorio
{
    QString campo;
    QString caption;
    QString tipocampo;
    QString alinhamento;
    QString formato;
    QString formula;
    double largura = 0;
    bool totalizar = false;
    bool calculada() const { return tipocampo == QStringLiteral("Calculado"); }
};

// A filter asked for when printing: the comparison word `filtro` on the list's column `campo`.
struct FiltroRelatorio
{
    QString campo;
    QString caption;
    QString filtro;
    QString tipocampo;
    QString valorpadrao; // dates as DD/MM/YYYY
};

struct OrdenacaoRelatorio
{
    QString campo;
    QString caption;
    bool decrescente = false;
};

struct DefinicaoRelatorio
{
    int codrelatorio = 0;
    QString nomerelatorio;
    QString modulo;
    QString orientacao;
    int tamanhofonte = 10;
    bool zebrado = true;
    QList<ColunaRelatorio> colunas;               // the visible ones, by posicao
    QList<FiltroRelatorio> filtros;               // in the order they were made
    QList<OrdenacaoRelatorio> ordenacoes;         // by posicao: the first key first
    QList<FormulaRelatorio::Campo> camposFormula; // the visible integer and decimal columns
};

// A report code no definition has.
class RelatorioInexistente : public std::runtime_error
{
public:
    explicit RelatorioInexistente(int codrelatorio);
};

// A value a filter does not take: not a number for a number filter, not a date for a date one.
class FiltroRecusado : public std::runtime_error
{
public:
    FiltroRecusado(const FiltroRelatorio& filtro, const QString& valor);
};

// Reads definition `codrelatorio` through the printing queries of `dm` (QRelatorio, QCampos,
// QFiltro, QOrdenacao, QListaCampoCalcular). Throws RelatorioInexistente for an unknown code
// and DbError for the database's errors.
DefinicaoRelatorio CarregaRelatorio(TDMRelatorio& dm, int codrelatorio);

// The kind of value a filter takes, by the column's kind: whole numbers for the integer
// fields, decimals for the decimal ones, dates for "TDateField", text otherwise.
TTipoValor TipoValorFiltro(const QString& tipocampo);
// What the filter dialog writes above the filter's value: caption + " (" + filtro + ")".
QString RotuloFiltro(const FiltroRelatorio& filtro);
// Whether the filter takes `valor` (empty always is: it asks for nothing).
bool ValorAceito(const FiltroRelatorio& filtro, const QString& valor);
// The filter's condition on its column `campo` (checked as a plain name and double-quoted as
// written) with `valor` bound as `parametro`; empty when `valor` is. Throws FiltroRecusado for a
// value the filter does not take and DbError for a `campo` that is not a plain name.
CondicaoFiltro CondicaoFiltroRelatorio(const FiltroRelatorio& filtro, const QString& valor,
                                       const QString& parametro);

// Each filter's default value, in the order of the definition's filters.
QStringList ValoresPadrao(const DefinicaoRelatorio& definicao);
// Puts `valor` in place of the value of the filter on the list's column `campo` (letter case
// ignored): the `ordem`-th of the filters on it (from 1, in the definition's order), or with
// `ordem` 0 the only one. Throws std::invalid_argument, with a line naming the filters on the
// field, when it has none, none at `ordem`, or several and `ordem` is 0.
void SubstituiValorFiltro(const DefinicaoRelatorio& definicao, QStringList& valores, const QString& campo,
                          int ordem, const QString& valor);

// "select * from (<lista>) relatorio", with " where " and the conditions joined by " and "
// when there are any. The list statement stays as written (a final semicolon aside).
QString SqlRelatorio(const QString& lista, const QStringList& condicoes);

// Opens `q` on the module's list narrowed by the filters, one value per filter of the
// definition (empty: no condition), then sorts its rows in memory by the orderings (stable).
// The list's own parameters keep their values; the conditions bind theirs under names of
// their own. A filter or ordering on a column the list does not have, or a refused value
// (FiltroRecusado), throws before anything is read.
void AbreConsultaRelatorio(Query& q, const DefinicaoRelatorio& definicao, const ListaModulo& lista,
                           const QStringList& valores);

// What the engine prints for a definition over the rows of a query opened by
// AbreConsultaRelatorio, which must stay unchanged while this lives. The calculated columns
// are computed once, here: a formula failing for some row leaves that cell empty, adds
// nothing to the sum and is written to the error log once for the whole print.
class RelatorioMontado
{
public:
    RelatorioMontado(const DefinicaoRelatorio& definicao, const Query& linhas, const QString& empresa,
                     const QDateTime& impressoEm);
    ~RelatorioMontado();
    RelatorioMontado(const RelatorioMontado&) = delete;
    RelatorioMontado& operator=(const RelatorioMontado&) = delete;

    const ReportDefinition& definicao() const { return m_definicao; }
    const ReportRows& linhas() const;
    // The formula failures of this print, one per calculated column that failed somewhere.
    const QStringList& falhas() const { return m_falhas; }

private:
    class Linhas;
    ReportDefinition m_definicao;
    std::unique_ptr<Linhas> m_linhas;
    QStringList m_falhas;
};

// The whole print without a window: the definition's rows read into dm.QImprimeRelatorio()
// (AbreConsultaRelatorio) and made ready for the engine.
std::unique_ptr<RelatorioMontado> MontaRelatorio(TDMRelatorio& dm, const DefinicaoRelatorio& definicao,
                                                 const ListaModulo& lista, const QStringList& valores,
                                                 const QString& empresa, const QDateTime& impressoEm);
