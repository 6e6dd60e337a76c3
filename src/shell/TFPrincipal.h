#pragma once

#include "ifood/IntegracaoIfood.h"

#include <QMainWindow>
#include <QTimer>

class OrderAlert;
class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSystemTrayIcon;

// The program's only long-lived window: the iFood store status and the "Ativar Api" button.
// It lives in the tray when minimised (where the system has one).
class TFPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    // `integracao` is not owned; it outlives the window.
    explicit TFPrincipal(IntegracaoIfood* integracao, QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // The start timer's delay; 2 s unless a test shortens it.
    void setAtrasoInicio(int ms) { tmAtivaApp.setInterval(ms); }

    void ExibeStatusLoja(const StatusLojaTela& tela);
    // Minimise (title bar or menu): only the tray icon remains, where there is a tray.
    void AppEvents1Minimize();
    // Double click on the tray icon: the window comes back, normal and in front.
    void RxTrayIcon1DblClick();

    // New orders stored by the integration are announced through `alerta` (owned from here on).
    void setAlerta(OrderAlert* alerta);
    OrderAlert* alerta() const { return m_alerta; }
    // Shows a new-order notification: in the window, and in the tray or, without one, by
    // bringing the window to the front when no other window of the program is active (that one
    // keeps the keyboard; this one only asks for attention).
    void ExibeNovoPedido(const QString& titulo, const QString& texto);

    QAction* Minimizar1 = nullptr;
    QAction* Sair1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lbNovoPedido = nullptr;
    // Shown while another program polls the store's orders.
    QLabel* lbOutroComputador = nullptr;
    QPushButton* btnAtivarIfood = nullptr;
    QLabel* lbStatus = nullptr;
    QLabel* lbMotivo = nullptr;
    QPlainTextEdit* mMensagens = nullptr;
    QSystemTrayIcon* RxTrayIcon1 = nullptr;
    QTimer tmAtivaApp;

    int CodigoUltimaOrdenacao = 0;
    int Versao = 0;

signals:
    // The user confirmed the close: the program ends.
    void fechado();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaTela();
    void montaBandeja();
    // "Cadastros": the company record, the cities and the tax regimes; "Ajuda": "Fale Conosco".
    void montaMenu();
    void tmAtivaAppTimer();
    void mostraBotaoAtivar();

    void pedidoVisto();
    // Normal, on top and active.
    void trazParaFrente();

    IntegracaoIfood* m_integracao;
    OrderAlert* m_alerta = nullptr;
    bool m_fechando = false;
    bool m_trazendo = false; // the window is coming forward for an order, not by the user's hand
};
