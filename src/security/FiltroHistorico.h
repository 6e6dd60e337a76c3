#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantMap>
#include <utility>

class Query;

// What a module's history window lists: the query's SQL and the parameters of its filter, so
// that the window only reads its controls and opens the query.

// How a module's history shows the record each entry is about.
struct RegistroHistorico
{
    QString tabela; // the module's table, e.g. "cidade"
    QString chave;  // its key, matched against historicoregistro.codregistro, e.g. "codcidade"
    QString coluna; // the column shown for the record, e.g. "codcidade" or "nome"
    int tamanho;    // the text length it is shown with
};

// The columns of the history query, in order. datahora is text ("dd/mm/yyyy hh:mi:ss") for the
// list and its text filter; datahoraordem is the same instant as a timestamp, hidden, for the
// grid to sort "Data / Hora" on, since the text does not sort by time across months.
// The record's column takes the name of RegistroHistorico::coluna and reads "Excluído" once the
// record is gone.
inline constexpr const char* kCampoDataHora = "datahora";
inline constexpr const char* kCampoOrdemDataHora = "datahoraordem";

// The SELECT of a module's history, with the parameters d1, d2 (timestamps), modulo,
// tipofuncionario ("Logado"/"Todos"), codfuncionario, tiporegistro ("Selecionado"/"Todos") and
// codigo. Throws DbError when a name of `registro` is not a plain identifier.
QString SqlHistorico(const RegistroHistorico& registro);

struct FiltroHistorico
{
    QDate inicio; // first day of the period
    QDate fim;    // last day of the period, included whole
    QString modulo;
    int codigoSelecionado = 0;   // the record selected in the module's list
    bool todosUsuarios = false;  // "Todos" in the user filter; otherwise the logged-in one only
    bool todosRegistros = false; // "Todos" in the record filter; otherwise the selected one only
};

// The period as whole days: [first day 00:00:00, the day after the last 00:00:00).
std::pair<QDateTime, QDateTime> LimitesPeriodo(const QDate& inicio, const QDate& fim);
// The month of `dia`: its first and its last day, the period a history window starts with.
std::pair<QDate, QDate> MesDe(const QDate& dia);

// The values of every parameter of SqlHistorico for a filter and the logged-in employee.
QVariantMap ParametrosHistorico(const FiltroHistorico& filtro, int codfuncionarioLogado);

// Closes the history query, binds the filter for the logged-in employee and opens it again.
// Throws DbError.
void FiltraHistorico(Query& historico, const FiltroHistorico& filtro);
