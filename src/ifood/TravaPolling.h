#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

class Connection;

// One poller per store, however many programs run on the company database: a PostgreSQL
// advisory lock held by the worker's own session. It is the two-key form, (Classe, hashtext of
// the merchant id): two-key locks live apart from the one-bigint locks such as the schema
// update's (pg_locks objsubid 2, not 1), and the class keeps them apart from any other two-key
// use. The server computes the second key, so every program on it agrees, whatever its version.
// The lock goes with the session: a session that ended (program killed, computer gone, ended by
// the server) holds none, and one opened again must take it anew.
class TravaPolling
{
public:
    static constexpr qint32 Classe = 0x5156'4946; // "QVIF"

    // The server-side keepalives of the holder's session: a computer that dies without a word is
    // dropped, and its lock freed, after about ocioso + intervalo * tentativas seconds.
    static constexpr int KeepaliveOciosoSegundos = 10;
    static constexpr int KeepaliveIntervaloSegundos = 5;
    static constexpr int KeepaliveTentativas = 3;

    explicit TravaPolling(Connection& conexao);

    // Whether this session holds the lock of `merchantId` now (pg_locks of its own backend).
    // Throws DbError.
    bool detem(const QString& merchantId);
    // Holds the lock of `merchantId`: kept when held, taken when free, after the session's
    // keepalives are set; the lock of another merchant id taken before is let go. False while
    // another session holds it. Throws DbError.
    bool tenta(const QString& merchantId);
    // Lets the lock go, when taken. Never throws: a session that cannot be reached is closed,
    // which lets it go as well.
    void libera();

    // The merchant id of the lock last taken; none after libera().
    const std::optional<QString>& loja() const { return m_loja; }

private:
    void solta(const QString& merchantId);

    Connection& m_conexao;
    std::optional<QString> m_loja;
};
