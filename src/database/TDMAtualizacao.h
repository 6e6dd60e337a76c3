#pragma once

#include "database/AtualizacaoProgresso.h"
#include "database/uSQLBanco.h"
#include "platform/data/Connection.h"

#include <QObject>
#include <QVariant>

// How an update call ended; VerificarAtualizacoes ignores it, tests read it.
enum class ResultadoAtualizacao {
    JaAtualizado, // the database was at the list's last version or newer
    Concluido,    // every missing script ran and the version reached the last one
    Interrompido, // the connection was lost: the version stays at the last finished script
    Parado,       // a stop was asked for (SIGTERM): the version is that of the last finished script
    Falhou,       // no connection, unreadable version or a version that could not be written
    EmAndamento,  // an update was already running on this thread
};

// The maintenance module: its own connection to the company database, the recorded
// version and the update script list.
class TDMAtualizacao : public QObject
{
    Q_OBJECT
public:
    // `principal`: server, port, role, password and database of the main connection.
    explicit TDMAtualizacao(const ConnectionSettings& principal, QObject* parent = nullptr);
    ~TDMAtualizacao() override;

    Connection& ConnectLocal() { return m_connectLocal; }
    // The script list, loaded with the built-in one; tests may replace its items.
    TAtualizacaoBanco* AtualizacaoBanco1() const { return m_atualizacaoBanco1; }

    // Progress sink of this run; defaults to the one registered for the process.
    void setProgresso(AtualizacaoProgresso* progresso) { m_progresso = progresso; }

    // Opens ConnectLocal and reads the recorded version. Throws DbError (no connection)
    // or std::runtime_error (a version that is not a decimal number).
    void ConectarBancoLocal();
    // -1 when nothing was applied yet; valid after ConectarBancoLocal.
    int versaoAtual() const { return m_versaoAtual; }

    // Brings the database to the list's last version. Raises nothing.
    ResultadoAtualizacao AtualizarBanco();

    static QString textoEtapa(int versao, int ultimaVersao);
    // Shown while another program holds the update lock of the same database.
    static QString textoAguardando();
    // Held on ConnectLocal while scripts run, so that two programs never update the same
    // database at once (advisory locks are per database).
    static constexpr qint64 ChaveBloqueio = 0x5156'4442'4154'5541;

private:
    void lerVersao();
    void bloquear();
    void desbloquear();
    ResultadoAtualizacao executarScripts();
    bool executarScript(int versao, const QString& script);
    void gravarVersao(int versao);
    void mostrarEtapa(const QString& texto, int posicao);
    void fecharProgresso();

    ConnectionSettings m_principal;
    Connection m_connectLocal;
    TAtualizacaoBanco* m_atualizacaoBanco1;
    AtualizacaoProgresso* m_progresso;
    bool m_progressoAberto = false;
    int m_versaoAtual = -1;
    bool m_temLinha = false;
    QVariant m_codConfiguracao;
    bool m_bloqueado = false;
};

// The maintenance entry point: creates a TDMAtualizacao on the main connection's settings
// and runs the update. Raises nothing; failures end it silently.
void VerificarAtualizacoes(const ConnectionSettings& principal);
