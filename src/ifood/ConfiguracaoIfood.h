#pragma once

#include "platform/data/Connection.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>

// Everything the iFood integration needs to know about its surroundings, read once at the
// start. The intervals and the time-out are settings so tests run the same code in seconds.
struct ConfiguracaoIfood
{
    using Relogio = std::function<QDateTime()>;

    QUrl url;       // the Merchant API's base address
    QString caFile; // an extra trusted CA (PEM), empty for the system's store only
    QString clientId;
    QString clientSecret;

    int timeoutHttpMs = 30000; // idle: a request that receives nothing for this long fails
    int prazoHttpMs = 30000;   // total: connecting and transfer of one request
    qint64 limiteRespostaBytes = 16 * 1024 * 1024; // a larger answer is cut off and fails
    int intervaloPollingMs = 30000;                // after the end of one cycle, the next
    // While another program polls the store, how often this one tries to take over.
    int tentativaPollingMs = 15000;
    int intervaloStatusMs = 30000; // store-status fetch
    int intervaloTelaMs = 10000;   // store-status display
    // Order details that could not be fetched: first retry after this, then doubling...
    int esperaPedidoMs = 15000;
    // ...for this long after the first failure.
    int janelaPedidoMs = 600000;
    // Inbox events that fail are tried this many times, then left in the inbox with their error.
    int tentativasEvento = 10;
    // Processed events stay in the inbox this many days.
    int diasCaixaEventos = 7;
    // The older events paths of the order module (/order/v1.0/events...) instead of the events
    // module's own (/events/v1.0/events...).
    bool eventosLegado = false;
    // A Retry-After larger than this is cut down to it; a missing one counts as this.
    int limiteRetryAfterMs = 600000;
    int retryAfterPadraoMs = 30000;
    // A start that found iFood unreachable is tried again after this, doubling...
    int esperaReinicioMs = 15000;
    // ...up to this.
    int limiteReinicioMs = 300000;
    // How long closing the program waits for the worker's job before leaving it behind.
    int esperaEncerramentoMs = 10000;
    // The worker's database session: how long a statement waits for a row lock, and runs at all.
    int lockTimeoutMs = ConnectionSettings::BoundedLockTimeoutMs;
    int statementTimeoutMs = ConnectionSettings::BoundedStatementTimeoutMs;

    Relogio relogio; // empty: the current local time

    QDateTime agora() const { return relogio ? relogio() : QDateTime::currentDateTime(); }

    // [ifood] url, cafile, intervalo and eventos of arquivo.ini, clientid and clientsecret of
    // defaults.ini, both in `pasta` (each looked up by AppFiles when empty); the rest keeps its
    // defaults. `intervalo`, whole seconds from 1, sets the polling interval, and the take-over
    // attempts come at half of it when that is sooner; anything else keeps 30 s. `eventos=legado`
    // chooses the older events paths.
    static ConfiguracaoIfood ler(const QString& pasta = {});
};
