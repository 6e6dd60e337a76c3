#include "database/TDMAtualizacao.h"

#include "base/uFuncoesUteis.h"
#include "database/ScriptExecutor.h"
#include "platform/data/SqlScanner.h"
#include "platform/os/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QThread>
#include <stdexcept>

namespace {
// Only the thread running an update can re-enter it, through the events processed
// between scripts; other threads and programs are held off by the advisory lock.
thread_local bool t_atualizando = false;

// While another program holds the lock: the first retry comes soon, later ones at most
// this far apart, and the windows are served every slice in between.
constexpr int kPrimeiraEsperaMs = 100;
constexpr int kMaiorEsperaMs = 500;
constexpr int kFatiaMs = 20;

int versaoDoTexto(const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    if (text.isEmpty())
        return -1;
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const int versao = text.toInt(&ok);
    if (!digits.match(text).hasMatch() || !ok)
        throw std::runtime_error("versaobanco não é um número: " + text.toStdString());
    return versao;
}

// Sleeps in short slices, letting the windows repaint and take input in between.
void aguardarProcessandoEventos(int ms)
{
    const QDeadlineTimer prazo(ms);
    while (!prazo.hasExpired()) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        QThread::msleep(quint64(qBound(qint64(1), prazo.remainingTime(), qint64(kFatiaMs))));
    }
}

// The statement as the log shows it: from its first word, on one line, 200 characters at most.
QString trechoDoComando(const QString& statement)
{
    SqlScanner scanner(statement);
    qsizetype inicio = statement.size();
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        if (t.kind != SqlToken::Kind::Blank && !t.isComment()) {
            inicio = t.begin;
            break;
        }
    }
    return statement.mid(inicio, 200).simplified();
}
} // namespace

TDMAtualizacao::TDMAtualizacao(const ConnectionSettings& principal, QObject* parent)
    : QObject(parent), m_principal(principal), m_atualizacaoBanco1(new TAtualizacaoBanco(this)),
      m_progresso(ProgressoAtualizacao())
{
    m_atualizacaoBanco1->carregarListaEmbutida();
}

TDMAtualizacao::~TDMAtualizacao()
{
    desbloquear();
    m_connectLocal.close();
}

QString TDMAtualizacao::textoEtapa(int versao, int ultimaVersao)
{
    return QStringLiteral("Atualizando Banco de Dados Etapa : %1 De : %2").arg(versao).arg(ultimaVersao);
}

QString TDMAtualizacao::textoAguardando()
{
    return QStringLiteral("Aguardando outra atualização do banco de dados...");
}

void TDMAtualizacao::ConectarBancoLocal()
{
    ConnectionSettings local = m_principal;
    local.applicationName = QStringLiteral("QuorvaneAtualizacao");
    // A script may rightly run long or wait for a lock; one cut short would leave its step half
    // done, since the executor goes on after a failing statement. Its wait for the schema lock
    // shows progress instead.
    local.boundWaits(0, 0);
    m_connectLocal.setSettings(local);
    m_bloqueado = false;
    m_connectLocal.open();
    // The scripts' "already exists, skipping" notices are expected, not news.
    m_connectLocal.exec(QStringLiteral("set client_min_messages to warning"));
    lerVersao();
}

void TDMAtualizacao::lerVersao()
{
    QSqlQuery q =
        m_connectLocal.query(QStringLiteral("select codconfiguracao, versaobanco from configuracao limit 1"));
    m_temLinha = q.next();
    m_codConfiguracao = m_temLinha ? q.value(0) : QVariant();
    m_versaoAtual = versaoDoTexto(m_temLinha ? q.value(1) : QVariant());
}

void TDMAtualizacao::bloquear()
{
    const QVariantMap chave{{QStringLiteral("chave"), ChaveBloqueio}};
    int espera = kPrimeiraEsperaMs;
    bool aguardando = false;
    while (!m_connectLocal.scalar(QStringLiteral("select pg_try_advisory_lock(:chave)"), chave).toBool()) {
        // Another program is updating this database. Wait for it with the window up and
        // answering, then go on from the version it recorded: usually nothing is left to do.
        if (!aguardando)
            mostrarEtapa(textoAguardando(), qMax(m_versaoAtual, 0));
        aguardando = true;
        aguardarProcessandoEventos(espera);
        espera = qMin(espera * 2, kMaiorEsperaMs);
    }
    m_bloqueado = true;
    lerVersao();
}

void TDMAtualizacao::desbloquear()
{
    if (!m_bloqueado)
        return;
    m_bloqueado = false;
    try {
        if (m_connectLocal.isOpen())
            m_connectLocal.exec(QStringLiteral("select pg_advisory_unlock(:chave)"),
                                {{QStringLiteral("chave"), ChaveBloqueio}});
    } catch (const DbError&) {
        // The lock goes with the session anyway.
        m_connectLocal.close();
    }
}

void TDMAtualizacao::mostrarEtapa(const QString& texto, int posicao)
{
    if (!m_progresso)
        return;
    if (!m_progressoAberto)
        m_progresso->mostrar(m_atualizacaoBanco1->ListaAtualizacoes().Count());
    m_progressoAberto = true;
    m_progresso->etapa(texto, posicao);
}

void TDMAtualizacao::fecharProgresso()
{
    if (m_progresso && m_progressoAberto)
        m_progresso->fechar();
    m_progressoAberto = false;
}

ResultadoAtualizacao TDMAtualizacao::AtualizarBanco()
{
    if (t_atualizando)
        return ResultadoAtualizacao::EmAndamento;
    t_atualizando = true;
    const auto fim = qScopeGuard([this] {
        fecharProgresso();
        desbloquear();
        t_atualizando = false;
    });
    try {
        ConectarBancoLocal();
        const int ultima = m_atualizacaoBanco1->ListaAtualizacoes().Count() - 1;
        if (m_versaoAtual >= ultima)
            return ResultadoAtualizacao::JaAtualizado;
        bloquear();
        if (m_versaoAtual >= ultima)
            return ResultadoAtualizacao::JaAtualizado;
        return executarScripts();
    } catch (const std::exception&) {
        return ResultadoAtualizacao::Falhou;
    }
}

ResultadoAtualizacao TDMAtualizacao::executarScripts()
{
    const TSqlS& lista = m_atualizacaoBanco1->ListaAtualizacoes();
    const int n = lista.Count();
    for (int v = m_versaoAtual + 1; v < n; ++v) {
        // A stop (systemd's, with its own deadline) waits for one script, never for the list.
        if (TerminationSignals::requested())
            return ResultadoAtualizacao::Parado;
        mostrarEtapa(textoEtapa(v, n - 1), v);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // A script cut off by a lost connection is not recorded: the next start runs it again.
        if (!executarScript(v, lista.GetSQLBanco(v).SQL().join(QLatin1Char('\n'))))
            return ResultadoAtualizacao::Interrompido;
        gravarVersao(v);
    }
    return ResultadoAtualizacao::Concluido;
}

// Failing statements are skipped, as the suite's scripts expect, but each leaves a line in
// the error log: a skipped index or column is otherwise invisible. False when the
// connection was lost.
bool TDMAtualizacao::executarScript(int versao, const QString& script)
{
    const QString modulo = QStringLiteral("TDMAtualizacao");
    const QString funcao = QStringLiteral("AtualizarBanco");
    try {
        const ScriptExecutor::Outcome outcome = ScriptExecutor(m_connectLocal).run(script);
        for (const ScriptExecutor::Failure& falha : outcome.failures)
            GravaLogErro(modulo, QString(), false,
                         QStringLiteral("Atualização %1, comando \"%2\": %3")
                             .arg(QString::number(versao), trechoDoComando(falha.statement),
                                  falha.message.simplified()),
                         funcao);
        return !outcome.connectionLost;
    } catch (const std::exception& e) {
        GravaLogErro(
            modulo, QString(), false,
            QStringLiteral("Atualização %1: %2").arg(QString::number(versao), QString::fromUtf8(e.what())),
            funcao);
    }
    return true;
}

void TDMAtualizacao::gravarVersao(int versao)
{
    const QString texto = QString::number(versao);
    if (m_temLinha) {
        // Kept prepared: the version is written after every script.
        m_connectLocal.preparedQuery(
            QStringLiteral("update configuracao set versaobanco = :versao "
                           "where codconfiguracao is not distinct from :cod"),
            {{QStringLiteral("versao"), texto}, {QStringLiteral("cod"), m_codConfiguracao}});
    } else {
        // No settings row yet: the first version written creates it.
        QSqlQuery q = m_connectLocal.query(
            QStringLiteral(
                "insert into configuracao (versaobanco) values (:versao) returning codconfiguracao"),
            {{QStringLiteral("versao"), texto}});
        m_temLinha = q.next();
        m_codConfiguracao = m_temLinha ? q.value(0) : QVariant();
    }
    m_versaoAtual = versao;
}

void VerificarAtualizacoes(const ConnectionSettings& principal)
{
    try {
        TDMAtualizacao atualizacao(principal);
        atualizacao.AtualizarBanco();
    } catch (...) {
        // The update never stands in the way of the login or the start-up.
    }
}
