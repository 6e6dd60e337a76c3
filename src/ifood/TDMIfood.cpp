/*
 * Gives the worker thread its database session and the single `integracao` query. The constructor
 * sets the query's select with cached updates and default values; reads go through `integracao`,
 * and writes go through `GravaIntegracao`, which edits the row, applies it and cancels on failure.
 */
#include "ifood/TDMIfood.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/Field.h"

TDMIfood::TDMIfood(const ConnectionSettings& banco, QObject* parent)
    : QObject(parent), m_conexao(banco), m_integracao(m_conexao)
{
    m_integracao.setSql(QStringLiteral(
        "select codintegracao, if_usercode, if_authorizationcodeverifier, if_authorizationcode, "
        "if_accesstoken, "
        "if_refreshtoken, if_expiresin, if_merchantid, if_nomeloja, statusloja from integracao"));
    m_integracao.setCachedUpdates(true);
    m_integracao.setDefaultValues(true);
}

ConnectionSettings TDMIfood::ConexaoTrabalhador(const ConnectionSettings& banco,
                                                const ConfiguracaoIfood& configuracao)
{
    ConnectionSettings s = banco;
    s.applicationName = QStringLiteral("QuorvaneIntegracao-ifood");
    return s.boundWaits(configuracao.lockTimeoutMs, configuracao.statementTimeoutMs);
}

void TDMIfood::VerificaSessao()
{
    try {
        m_conexao.exec(QStringLiteral("select 1"));
    } catch (const DbError& e) {
        // Only a lost connection is tried a second time; any other error, or a second failure,
        // reaches the caller.
        if (!e.connectionLost())
            throw;
        m_conexao.exec(QStringLiteral("select 1"));
    }
}

void TDMIfood::AbreIntegracao()
{
    m_integracao.close();
    m_integracao.open();
}

void TDMIfood::AtualizaIntegracao()
{
    // Refresh re-reads an open query; a closed one is opened instead.
    if (m_integracao.isActive())
        m_integracao.refresh();
    else
        m_integracao.open();
}

QString TDMIfood::integracao(const char* campo) const
{
    // A closed query and an empty table both read as "", the same as an empty field.
    if (!m_integracao.isActive() || m_integracao.isEmpty())
        return {};
    return m_integracao.fieldByName(QLatin1String(campo)).value().toString();
}

void TDMIfood::GravaIntegracao(const QVariantMap& valores)
{
    if (!m_integracao.isActive())
        m_integracao.open();
    try {
        m_integracao.edit();
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            m_integracao.fieldByName(it.key()).setValue(it.value());
        m_integracao.applyUpdates();
    } catch (...) {
        // Dropping the pending edits keeps the row as it was before the error is thrown again.
        m_integracao.cancelUpdates();
        throw;
    }
}
