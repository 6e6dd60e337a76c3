#include "database/TDMAtualizacao.h"

#include "database/ScriptExecutor.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <stdexcept>

namespace {
// Only the thread running an update can re-enter it, through the events processed
// between scripts; other threads and programs are held off by the advisory lock.
thread_local bool t_atualizando = false;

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

// Runs a prepared query, or `sql` when given; a lost connection is noted on `c`.
void exec(Connection& c, QSqlQuery& q, const QString& sql = {})
{
    if (!(sql.isEmpty() ? q.exec() : q.exec(sql))) {
        c.noteError(q.lastError());
        throw DbError::fromSqlError(q.lastError());
    }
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

void TDMAtualizacao::ConectarBancoLocal()
{
    ConnectionSettings local = m_principal;
    local.applicationName = QStringLiteral("QuorvaneAtualizacao");
    m_connectLocal.setSettings(local);
    m_bloqueado = false;
    m_connectLocal.open();
    // The scripts' "already exists, skipping" notices are expected, not news.
    m_connectLocal.exec(QStringLiteral("set client_min_messages to warning"));
    lerVersao();
}

void TDMAtualizacao::lerVersao()
{
    QSqlQuery q(m_connectLocal.database());
    q.setForwardOnly(true);
    exec(m_connectLocal, q, QStringLiteral("select codconfiguracao, versaobanco from configuracao limit 1"));
    m_temLinha = q.next();
    m_codConfiguracao = m_temLinha ? q.value(0) : QVariant();
    m_versaoAtual = versaoDoTexto(m_temLinha ? q.value(1) : QVariant());
}

void TDMAtualizacao::bloquear()
{
    const QVariantMap chave{{QStringLiteral("chave"), ChaveBloqueio}};
    if (!m_connectLocal.scalar(QStringLiteral("select pg_try_advisory_lock(:chave)"), chave).toBool()) {
        // Another program is updating this database. Wait until it is done, then go on
        // from the version it recorded: usually nothing is left to do.
        m_connectLocal.exec(QStringLiteral("select pg_advisory_lock(:chave)"), chave);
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

ResultadoAtualizacao TDMAtualizacao::AtualizarBanco()
{
    if (t_atualizando)
        return ResultadoAtualizacao::EmAndamento;
    t_atualizando = true;
    const auto fim = qScopeGuard([this] {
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
    AtualizacaoProgresso* progresso = m_progresso;
    if (progresso)
        progresso->mostrar(n);
    const auto fechar = qScopeGuard([progresso] {
        if (progresso)
            progresso->fechar();
    });
    ScriptExecutor executor(m_connectLocal);
    // Prepared once: the version is written after every script.
    QSqlQuery gravaVersao(m_connectLocal.database());
    if (!gravaVersao.prepare(QStringLiteral("update configuracao set versaobanco = :versao "
                                            "where codconfiguracao is not distinct from :cod")))
        throw DbError::fromSqlError(gravaVersao.lastError());
    for (int v = m_versaoAtual + 1; v < n; ++v) {
        if (progresso)
            progresso->etapa(textoEtapa(v, n - 1), v);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        const ScriptExecutor::Outcome outcome =
            executor.run(lista.GetSQLBanco(v).SQL().join(QLatin1Char('\n')));
        // A script cut off by a lost connection is not recorded: the next start runs it again.
        if (outcome.connectionLost)
            return ResultadoAtualizacao::Interrompido;
        gravarVersao(gravaVersao, v);
    }
    return ResultadoAtualizacao::Concluido;
}

void TDMAtualizacao::gravarVersao(QSqlQuery& gravaVersao, int versao)
{
    const QString texto = QString::number(versao);
    if (m_temLinha) {
        gravaVersao.bindValue(QStringLiteral(":versao"), texto);
        gravaVersao.bindValue(QStringLiteral(":cod"), m_codConfiguracao);
        exec(m_connectLocal, gravaVersao);
    } else {
        // No settings row yet: the first version written creates it.
        QSqlQuery q(m_connectLocal.database());
        q.prepare(QStringLiteral(
            "insert into configuracao (versaobanco) values (:versao) returning codconfiguracao"));
        q.bindValue(QStringLiteral(":versao"), texto);
        exec(m_connectLocal, q);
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
