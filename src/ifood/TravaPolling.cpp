#include "ifood/TravaPolling.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/Connection.h"

namespace {

const QString kDetida = QStringLiteral(
    "exists (select 1 from pg_locks where locktype = 'advisory' and pid = pg_backend_pid() and granted "
    "and classid = cast(:classe as integer)::oid and objid = hashtext(:loja)::oid and objsubid = 2)");

// Taken only when not held already: each success of pg_try_advisory_lock counts once more, and
// one unlock would then leave it held.
const QString kTenta = QStringLiteral("select case when %1 then true "
                                      "else pg_try_advisory_lock(:classe, hashtext(:loja)) end")
                           .arg(kDetida);

// Only the settings the server knows: tcp_user_timeout came with PostgreSQL 12. The user
// time-out also ends a session whose unanswered data keeps the keepalives from starting.
const QString kKeepalives =
    QStringLiteral("select set_config(v.nome, v.valor, false) from (values ('tcp_keepalives_idle', :ocioso), "
                   "('tcp_keepalives_interval', :intervalo), ('tcp_keepalives_count', :tentativas), "
                   "('tcp_user_timeout', :limite)) v (nome, valor) join pg_settings s on s.name = v.nome");

QVariantMap chave(const QString& merchantId)
{
    // Before the first token there is no merchant id yet: the row's one lock is then the empty
    // text's (a null text would bind as null, which locks nothing).
    return {{QStringLiteral("classe"), TravaPolling::Classe},
            {QStringLiteral("loja"), merchantId.isNull() ? QStringLiteral("") : merchantId}};
}

} // namespace

TravaPolling::TravaPolling(Connection& conexao) : m_conexao(conexao) {}

bool TravaPolling::detem(const QString& merchantId)
{
    return m_conexao.scalar(QStringLiteral("select ") + kDetida, chave(merchantId)).toBool();
}

bool TravaPolling::tenta(const QString& merchantId)
{
    if (m_loja && *m_loja != merchantId) {
        solta(*m_loja);
        m_loja.reset();
    }
    try {
        const int ocioso = KeepaliveOciosoSegundos;
        const int intervalo = KeepaliveIntervaloSegundos;
        const int tentativas = KeepaliveTentativas;
        m_conexao.exec(kKeepalives, {{QStringLiteral("ocioso"), QString::number(ocioso)},
                                     {QStringLiteral("intervalo"), QString::number(intervalo)},
                                     {QStringLiteral("tentativas"), QString::number(tentativas)},
                                     {QStringLiteral("limite"),
                                      QString::number((ocioso + intervalo * tentativas) * 1000)}});
    } catch (const DbError& e) {
        if (e.connectionLost())
            throw;
        // Polling goes on; only the take-over after a dead computer may come later.
        GravaLogErro(QStringLiteral("TDMIfood"), QString(), false, e.message(),
                     QStringLiteral("TravaPolling"));
    }
    const bool detida = m_conexao.scalar(kTenta, chave(merchantId)).toBool();
    if (detida)
        m_loja = merchantId;
    return detida;
}

void TravaPolling::libera()
{
    if (!m_loja)
        return;
    solta(*m_loja);
    m_loja.reset();
}

void TravaPolling::solta(const QString& merchantId)
{
    try {
        if (m_conexao.isOpen())
            m_conexao.exec(QStringLiteral("select pg_advisory_unlock(:classe, hashtext(:loja))"),
                           chave(merchantId));
    } catch (const DbError&) {
        // The lock goes with the session.
        m_conexao.close();
    }
}
