#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class Query;

// The change history: one historicoregistro entry per insertion, change or deletion of a record
// made through the standard forms, with a readable text block of the record's values.

enum TipoAlteracao { taInsercao = 0, taAlteracao = 1, taExclusao = 2 };

// Writes the entry of the record at the current row of `dados`. Call it while the record is still
// being inserted or edited (or, for a deletion, before deleting), so that its old values are
// still those read from the database. A change that touches no field writes nothing. Errors
// are raised to the caller, who logs them.
//
// The entry and the write it describes commit together or not at all: the caller opens a
// TransactionScope on DBPostgres around both, and commits after the record's write:
//
//     TransactionScope escopo(DMConexao().DBPostgres());
//     GravaHistoricoRegistro(tabela, modulo, tabelabanco, codigo, 0, taAlteracao);
//     tabela.applyUpdates();
//     escopo.commit();
//
// A refused write then takes its entry with it. Throws DbError when no such scope is open or
// the dataset is on another connection.
void GravaHistoricoRegistro(const Query& dados, const QString& modulo, const QString& tabelabanco,
                            int codregistro, int sequenciaregistro, int tipo);

// What an entry says about the record, besides its header.
struct EntradaHistorico
{
    QString nomeFuncionario;
    QDateTime dataHora;
    QString modulo;
    QString tabelabanco;
    int codregistro = 0;
    int sequenciaregistro = 0;
    int tipo = taInsercao;
};

// The text block of an entry, CR LF after every line; nothing when a change touches no field.
// Binary (TBlobField) fields are left out; memo fields are kept.
std::optional<QString> TextoHistoricoRegistro(const Query& dados, const EntradaHistorico& entrada);

// "Inserção", "Alteração" or "Exclusão"; throws DbError for another kind.
QString NomeTipoAlteracao(int tipo);

// The time the entries are stamped with; empty (the default): the current local time.
using HistoryClock = std::function<QDateTime()>;
void setHistoryClock(HistoryClock clock);
