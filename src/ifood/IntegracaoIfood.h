#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// What the main window shows of the store's status (the 10-s redraw).
struct StatusLojaTela
{
    QString status;    // lbStatus
    QString motivo;    // lbMotivo
    QString cor;       // colour name of both labels, e.g. "green"
    QString mensagens; // mMensagens, the validation blocks
};

// An order whose `polling` row was just inserted, as its stored document tells it.
struct PedidoNovo
{
    QString orderId;
    QString displayId; // empty while the order's details could not be had
    QString cliente;
    double total = 0;
};

// The iFood integration as the main window sees it. The work runs elsewhere (a worker thread);
// the window only calls these and reacts to the signals, so it never waits on iFood.
class IntegracaoIfood : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IntegracaoIfood() override = default;

    // The one-shot start (tmAtivaApp). Ends in exactly one of falhaAbertura, naoAtivado,
    // tokenRecusado, emExecucao or falhaInicio; while iFood does not answer it keeps trying at
    // growing intervals, so that end may come much later.
    virtual void iniciar() = 0;
    // The "Ativar Api" button: the activation and nothing else.
    virtual void ativar() = 0;
    // The program is closing: stop the timers and let a running job end cleanly.
    virtual void encerrar() = 0;

signals:
    // The integration could not be opened (database unreachable); the window retries in 2 s.
    void falhaAbertura(const QString& mensagem);
    void naoAtivado();
    void tokenRecusado();
    void emExecucao();
    // A step after the opening failed (already shown to the user); the integration stays off
    // until the next program start.
    void falhaInicio(const QString& mensagem);
    // A new store status to show.
    void statusLoja(const StatusLojaTela& tela);
    // Orders stored as new rows in one polling cycle; an order whose row failed is not among them.
    void pedidosNovos(const QList<PedidoNovo>& pedidos);
    // Who polls the store's orders, told once the integration runs and again at each change: this
    // program (true), or another program on the same company database (false) while this one
    // watches the store's status and waits to take over. Only one program polls a store.
    void recebePedidos(bool esteComputador);
};

Q_DECLARE_METATYPE(PedidoNovo)
