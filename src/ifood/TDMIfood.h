#pragma once

#include "ifood/ConfiguracaoIfood.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QObject>

// The iFood data module of the worker thread: its own connection (same server, database and
// role as the window's) and the `integracao` query; the `polling` rows are written by the
// polling cycle's own statements (GravacaoPolling). Created and used on that thread only.
class TDMIfood : public QObject
{
    Q_OBJECT

public:
    explicit TDMIfood(const ConnectionSettings& banco, QObject* parent = nullptr);

    // The window's connection settings as the worker's session uses them: its own name, and
    // lock and statement time-outs so that no job waits on the database without end.
    static ConnectionSettings ConexaoTrabalhador(const ConnectionSettings& banco,
                                                 const ConfiguracaoIfood& configuracao);

    Connection& conexao() { return m_conexao; }
    // The one `integracao` row: the first that an unfiltered select returns.
    Query& QIntegracao() { return m_integracao; }

    // Makes sure the session is alive before a job: a session lost while idle (server restart)
    // is opened again here instead of failing the job's first statement. Throws DbError when
    // the database cannot be reached.
    void VerificaSessao();
    // Closes and reopens QIntegracao. Throws DbError.
    void AbreIntegracao();
    // Reads the `integracao` row again (opening the query first if needed). Throws DbError.
    void AtualizaIntegracao();
    // A field of the current `integracao` row as text ("" when there is no row).
    QString integracao(const char* campo) const;
    // Edits the `integracao` row (inserting it when the table is empty), sets `valores` and
    // applies. A failure leaves the row as it was. Throws DbError.
    void GravaIntegracao(const QVariantMap& valores);

private:
    Connection m_conexao;
    Query m_integracao;
};
