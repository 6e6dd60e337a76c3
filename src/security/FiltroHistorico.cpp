/*
 * Builds the history query of a module and binds its filter. SqlHistorico puts the record's table,
 * key and shown column into one SELECT over historicoregistro. That SELECT is joined to
 * funcionario and left-joined to the module's table. ParametrosHistorico turns a FiltroHistorico
 * into values whose names match the SQL's placeholders, with LimitesPeriodo making the date range
 * half-open. FiltraHistorico closes a query, binds those values and opens it again.
 */
#include "security/FiltroHistorico.h"

#include "platform/data/Query.h"
#include "platform/data/WriteStatements.h"
#include "security/FuncionarioLogado.h"

namespace {
// Names are lowercased before checkedIdentifier sees them, so the SQL always gets the lowercase
// form of each name.
QString identificador(const QString& nome)
{
    return checkedIdentifier(nome.toLower());
}
} // namespace

QString SqlHistorico(const RegistroHistorico& registro)
{
    const QString tabela = identificador(registro.tabela);
    const QString chave = identificador(registro.chave);
    const QString coluna = identificador(registro.coluna);
    // The record column is cast to this length in both casts; for example a tamanho of 3 becomes
    // 8, giving varchar(8).
    const int tamanho = qMax(registro.tamanho, 8); // room for "Excluído"
    return QStringLiteral(
               "select hr.codhistoricoregistro, hr.codfuncionario, "
               "cast(to_char(hr.datahora, 'DD/MM/YYYY HH24:MI:SS') as varchar(20)) as %1, "
               "cast(f.nome as varchar(41)) as fhnome, "
               "cast(hr.modulo as varchar(100)) as modulo, "
               "cast(hr.tabelabanco as varchar(100)) as tabelabanco, "
               "hr.codregistro, hr.sequenciaregistro, hr.informacoes, "
               "cast(case when r.%2 is null then 'Excluído' else cast(r.%3 as varchar(%4)) end "
               "as varchar(%4)) as %3, "
               "cast(hr.tipoalteracao as varchar(50)) as tipoalteracao, "
               "hr.datahora as %5 "
               "from historicoregistro hr "
               "inner join funcionario f on f.codfuncionario = hr.codfuncionario "
               "left join %6 r on r.%2 = hr.codregistro "
               "where hr.datahora >= :d1 and hr.datahora < :d2 and hr.modulo = :modulo "
               "and (cast(:tipofuncionario as varchar) = 'Todos' or hr.codfuncionario = :codfuncionario) "
               "and (cast(:tiporegistro as varchar) = 'Todos' or hr.codregistro = :codigo)")
        .arg(QString::fromLatin1(kCampoDataHora), chave, coluna, QString::number(tamanho),
             QString::fromLatin1(kCampoOrdemDataHora), tabela);
}

// With an end day of the 31st, the upper bound is the next day at 00:00, which the SQL's "<"
// leaves out, so the whole last day is inside.
std::pair<QDateTime, QDateTime> LimitesPeriodo(const QDate& inicio, const QDate& fim)
{
    // startOfDay: where a time-zone change skips midnight, the day starts at its first hour.
    return {inicio.startOfDay(), fim.addDays(1).startOfDay()};
}

std::pair<QDate, QDate> MesDe(const QDate& dia)
{
    // Going through the first day avoids month lengths: the 15th of a February in a leap year
    // gives the 1st and, one month on minus a day, the 29th.
    const QDate primeiro(dia.year(), dia.month(), 1);
    return {primeiro, primeiro.addMonths(1).addDays(-1)};
}

QVariantMap ParametrosHistorico(const FiltroHistorico& filtro, int codfuncionarioLogado)
{
    const auto [d1, d2] = LimitesPeriodo(filtro.inicio, filtro.fim);
    return {
        {QStringLiteral("d1"), d1},
        {QStringLiteral("d2"), d2},
        {QStringLiteral("modulo"), filtro.modulo},
        {QStringLiteral("tipofuncionario"),
         filtro.todosUsuarios ? QStringLiteral("Todos") : QStringLiteral("Logado")},
        {QStringLiteral("codfuncionario"), codfuncionarioLogado},
        {QStringLiteral("tiporegistro"),
         filtro.todosRegistros ? QStringLiteral("Todos") : QStringLiteral("Selecionado")},
        {QStringLiteral("codigo"), filtro.codigoSelecionado},
    };
}

void FiltraHistorico(Query& historico, const FiltroHistorico& filtro)
{
    // Closed before binding and opened after, so the open result always matches the values just
    // set.
    historico.close();
    // CodFuncionarioLogado throws DbError when nobody is logged in, before any parameter is
    // touched.
    const QVariantMap parametros = ParametrosHistorico(filtro, CodFuncionarioLogado());
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        historico.setParam(it.key(), it.value());
    historico.open();
}
