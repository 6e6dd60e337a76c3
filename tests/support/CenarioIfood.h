#pragma once

#include "IfoodSimulator.h"
#include "TestDatabase.h"
#include "ifood/ConfiguracaoIfood.h"
#include "platform/data/Connection.h"

#include <QDateTime>
#include <QSet>
#include <QTemporaryDir>
#include <QVariantMap>
#include <memory>

// What the iFood tests share: a simulator on 127.0.0.1, a company database at the current
// schema, the integration's settings pointing at both (short intervals, a clock the test moves)
// and the error log in a folder of the test's own.
class CenarioIfood
{
public:
    static const QString kClientId;
    static const QString kClientSecret;

    explicit CenarioIfood(ifoodsim::SimulatorSettings simulador = configuracaoSimulador(),
                          TestDatabase::Template modelo = TestDatabase::Template::Current);
    ~CenarioIfood();

    static ifoodsim::SimulatorSettings configuracaoSimulador();

    ifoodsim::IfoodSimulator& sim() { return *m_sim; }
    TestDatabase& banco() { return m_banco; }
    Connection& admin() { return m_admin; }
    ConfiguracaoIfood& configuracao() { return m_configuracao; }

    // The test's clock: starts at the real time, moves only when told.
    QDateTime agora() const { return m_agora; }
    void avanca(qint64 ms) { m_agora = m_agora.addMSecs(ms); }

    // Stores a grant issued by the simulator as an activated installation.
    void ativa(const QString& merchantId = QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55"),
               const QDateTime& expira = QDateTime::currentDateTime().addSecs(21600));
    QVariantMap integracao();
    // The rows of `polling`, by orderid.
    QHash<QString, QVariantMap> polling();
    int quantasLinhas(const QString& orderId);
    // Ends every session of the test database but the admin's own (a server restart, as the
    // clients see it).
    void derrubaConexoes();
    QString textoDoLog() const;

    // Orders and events made through these are remembered, so that acknowledgements can be
    // checked against the event inbox.
    QString novoPedido(const ifoodsim::OrderShape& forma = {});
    QString novoEvento(const QString& orderId, ifoodsim::OrderStage etapa);
    // Empty when every acknowledged event of novoPedido/novoEvento was in the event inbox before
    // its acknowledgement arrived; otherwise what went wrong.
    QString confirmacoesForaDeOrdem();
    // The inbox's events, by id: code, orderid, processadoem, tentativas, erro...
    QHash<QString, QVariantMap> caixa();

private:
    std::unique_ptr<ifoodsim::IfoodSimulator> m_sim;
    TestDatabase m_banco;
    Connection m_admin;
    ConfiguracaoIfood m_configuracao;
    QDateTime m_agora;
    QTemporaryDir m_pastaLog;
    QSet<QString> m_eventos; // ids of the events made through novoPedido/novoEvento
};

#include "ifood/TCIdHTTP.h"
#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"

// The worker's objects built on the test's own thread, for tests that call them directly.
struct IfoodNaThread
{
    explicit IfoodNaThread(CenarioIfood& c)
        : dm(TDMIfood::ConexaoTrabalhador(c.banco().settings(), c.configuracao())),
          ambiente(c.configuracao()), ifood(dm, ambiente, c.configuracao())
    {
        ifood.AbreIntegracao();
    }
    TDMIfood dm;
    AmbienteHttp ambiente;
    TCIfood ifood;
};

#include "ifood/PollingIfood.h"

// The worker's polling run on the test's thread, one cycle at a time.
struct PollingNaThread
{
    explicit PollingNaThread(CenarioIfood& c) : t(c), polling(t.ifood) {}
    // As the worker runs a job: the session first, then the cycle; then the order details it
    // asked for, until none is on its way, stored as they arrive.
    void ciclo();
    IfoodNaThread t;
    PollingIfood polling;
};

// Waits (the event loop running) until `condicao` holds or `ms` pass.
template <class C> bool aguarda(C condicao, int ms = 10000);

#include <QDeadlineTimer>
#include <QTest>

template <class C> bool aguarda(C condicao, int ms)
{
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}
