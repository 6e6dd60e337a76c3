/*
 * Builds the fixed-size main window of the tray program and wires it to the iFood integration it
 * is given and, when one is set, to a new-order alert. The constructor starts a two-second
 * single-shot timer whose timeout calls iniciar, and each opening failure restarts that timer
 * unless the window is closing. The integration's signals show or hide the activate button, the
 * other-computer label and the store-status labels. When a tray exists, minimising hides the
 * window into it. A new order either shows a tray message or brings the window forward, and a
 * click, a key press, a restore or a tray activation marks the order as seen.
 */
#include "shell/TFPrincipal.h"

#include "base/GuardedRunner.h"
#include "base/TextoExterno.h"
#include "base/uFuncoesUteis.h"
#include "feedback/TFSugestao.h"
#include "forms/UFuncoesFormulariosPadrao.h"
#include "modules/cidade/UCCidade.h"
#include "modules/emitente/UCEmitente.h"
#include "modules/regimetributario/UCRegime_Tributario.h"
#include "shell/OrderAlert.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {
// The unit name passed to the guarded runners and to the error log.
const QString kUnidade = QStringLiteral("TFPrincipal");
// At most this many lines of the order text appear under the title. When the text is cut, the last
// line kept becomes an ellipsis.
const int kLinhasNovoPedido = 3;

QFont fonteTahoma(int pixels, bool bold)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Only the WindowText role changes; every other palette role stays as inherited.
void pintaRotulo(QLabel* label, const QColor& cor)
{
    QPalette paleta = label->palette();
    paleta.setColor(QPalette::WindowText, cor);
    label->setPalette(paleta);
}

// Builds the status-style label: bold 16 px Tahoma, centred, wrapped, and red until
// ExibeStatusLoja paints it with a status colour.
QLabel* rotuloCentrado(const QString& texto, QWidget* parent)
{
    auto* label = new QLabel(texto, parent);
    label->setTextFormat(Qt::PlainText); // the status lines show iFood's own texts
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(fonteTahoma(16, true));
    pintaRotulo(label, Qt::red);
    return label;
}
} // namespace

// Runs after montaTela, so the Cadastros and Ajuda menus come after the Minimizar and Sair actions
// that montaTela already put on the menu bar.
void TFPrincipal::montaMenu()
{
    QMenu* cadastros = menuBar()->addMenu(QStringLiteral("Cadastros"));
    cadastros->setObjectName(QStringLiteral("mnCadastros"));
    // Each entry pairs a menu text with a free function. Every action is connected through
    // connectGuarded with kUnidade and the shared name mnCadastros.
    const std::pair<QString, void (*)()> itens[] = {
        {QStringLiteral("Emitente"), &UCEmitente::AlterarEmitente},
        {QStringLiteral("Cidades"), &UCCidade::ChamaLista},
        {QStringLiteral("Regimes Tributários"), &UCRegime_Tributario::ChamaPesquisa},
    };
    for (const auto& [texto, abre] : itens)
        connectGuarded(cadastros->addAction(texto), &QAction::triggered, this, kUnidade,
                       QStringLiteral("mnCadastros"), abre);
    // The tray program has no list open most of the day, and with it no "Contato".
    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("&Ajuda"));
    ajuda->setObjectName(QStringLiteral("mnAjuda"));
    connectGuarded(ajuda->addAction(QStringLiteral("&Fale Conosco")), &QAction::triggered, this, kUnidade,
                   QStringLiteral("mnFaleConosco"), &TFSugestao::Abre);
}

TFPrincipal::TFPrincipal(IntegracaoIfood* integracao, QWidget* parent)
    : QMainWindow(parent), m_integracao(integracao)
{
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Quorvane Integração"));
    // There is no maximise button, because the window has a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // montaTela must run first, because the signal handlers below use the labels and the button it
    // creates.
    montaTela();
    montaMenu();
    montaBandeja();

    // tmAtivaApp delays each call to iniciar by two seconds: once after construction, and again
    // after each opening failure.
    tmAtivaApp.setSingleShot(true);
    tmAtivaApp.setInterval(2000);
    connectGuarded(&tmAtivaApp, &QTimer::timeout, this, kUnidade, QStringLiteral("tmAtivaAppTimer"),
                   [this] { tmAtivaAppTimer(); });

    // A failed opening is logged and then retried through the timer. Once closeEvent has set
    // m_fechando, no retry happens, so a late failure cannot restart the integration during
    // shutdown.
    connect(m_integracao, &IntegracaoIfood::falhaAbertura, this, [this](const QString& mensagem) {
        GravaLogErro(kUnidade, QString(), true, mensagem, QStringLiteral("tmAtivaAppTimer"));
        if (!m_fechando)
            tmAtivaApp.start();
    });
    // The integration has never been activated, so the only thing to offer is the activation
    // button.
    connect(m_integracao, &IntegracaoIfood::naoAtivado, this, [this] {
        lbOutroComputador->hide();
        mostraBotaoAtivar();
    });
    // The stored authorization was refused; the user is told, and then activates again through the
    // button.
    connect(m_integracao, &IntegracaoIfood::tokenRecusado, this, [this] {
        lbOutroComputador->hide();
        ExibeAlerta(QStringLiteral("Código de autorização expirado. Ative o App Novamente"), TAPressioneESC);
        mostraBotaoAtivar();
    });
    connect(m_integracao, &IntegracaoIfood::falhaInicio, this, [this] { lbOutroComputador->hide(); });
    connect(m_integracao, &IntegracaoIfood::emExecucao, this, [this] { btnAtivarIfood->hide(); });
    // A value of true means this computer receives the orders, so the label shows only when
    // another computer does.
    connect(m_integracao, &IntegracaoIfood::recebePedidos, this,
            [this](bool esteComputador) { lbOutroComputador->setVisible(!esteComputador); });
    connect(m_integracao, &IntegracaoIfood::statusLoja, this, &TFPrincipal::ExibeStatusLoja);
    // Activation is requested only through this button, and the emExecucao handler hides the
    // button again once the integration runs.
    connectGuarded(btnAtivarIfood, &QPushButton::clicked, m_integracao, kUnidade,
                   QStringLiteral("btnAtivarIfoodClick"), [this] { m_integracao->ativar(); });

    // The first call to iniciar comes from this timer, two seconds after construction, and not
    // from the constructor directly.
    tmAtivaApp.start();
}

TFPrincipal::~TFPrincipal() = default;

void TFPrincipal::montaTela()
{
    auto* menu = menuBar();
    Minimizar1 = menu->addAction(QStringLiteral("Minimizar"));
    Sair1 = menu->addAction(QStringLiteral("Sair"));
    connect(Minimizar1, &QAction::triggered, this, &TFPrincipal::AppEvents1Minimize);
    // Sair calls close, so it goes through the same confirmation in closeEvent as the title-bar
    // button.
    connect(Sair1, &QAction::triggered, this, &QWidget::close);

    auto* pnFundo = new QWidget(this);
    pnFundo->setObjectName(QStringLiteral("pnFundo"));
    auto* fundo = new QVBoxLayout(pnFundo);
    fundo->setContentsMargins(3, 3, 3, 3);

    Panel1 = new QWidget(pnFundo);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Without autoFillBackground, the white Window colour set below would not be painted.
    Panel1->setAutoFillBackground(true);
    QPalette branco = Panel1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(branco);
    fundo->addWidget(Panel1);

    auto* coluna = new QVBoxLayout(Panel1);
    coluna->setContentsMargins(0, 0, 0, 0);
    Label2 = rotuloCentrado(QStringLiteral("IFOOD"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    lbNovoPedido = new QLabel(Panel1);
    lbNovoPedido->setObjectName(QStringLiteral("lbNovoPedido"));
    lbNovoPedido->setTextFormat(Qt::PlainText); // the customer's name comes from iFood
    lbNovoPedido->setAlignment(Qt::AlignCenter);
    lbNovoPedido->setWordWrap(true);
    lbNovoPedido->setFont(fonteTahoma(13, true));
    lbNovoPedido->hide();
    lbOutroComputador = new QLabel(QStringLiteral("Pedidos recebidos por outro computador"), Panel1);
    lbOutroComputador->setObjectName(QStringLiteral("lbOutroComputador"));
    lbOutroComputador->setAlignment(Qt::AlignCenter);
    lbOutroComputador->setWordWrap(true);
    lbOutroComputador->setFont(fonteTahoma(13, true));
    pintaRotulo(lbOutroComputador, QColor(0, 0, 128));
    lbOutroComputador->hide();
    btnAtivarIfood = new QPushButton(QStringLiteral("Ativar Api"), Panel1);
    btnAtivarIfood->setObjectName(QStringLiteral("btnAtivarIfood"));
    btnAtivarIfood->hide();
    lbStatus = rotuloCentrado(QStringLiteral("Loja fechada"), Panel1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    lbMotivo = rotuloCentrado(QStringLiteral("."), Panel1);
    lbMotivo->setObjectName(QStringLiteral("lbMotivo"));
    mMensagens = new QPlainTextEdit(Panel1);
    mMensagens->setObjectName(QStringLiteral("mMensagens"));
    mMensagens->setReadOnly(true);
    mMensagens->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    mMensagens->setFont(courier);
    mMensagens->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: rgb(255, 241, 211); }"));
    mMensagens->setFixedHeight(366);

    coluna->addWidget(Label2);
    coluna->addWidget(lbOutroComputador);
    coluna->addWidget(lbNovoPedido);
    coluna->addWidget(btnAtivarIfood);
    coluna->addWidget(lbStatus);
    coluna->addWidget(lbMotivo);
    // The stretch keeps the labels packed at the top and mMensagens at the bottom while the labels
    // hide and show.
    coluna->addStretch();
    coluna->addWidget(mMensagens);

    setCentralWidget(pnFundo);
    // The content area is 293 by 479 pixels. The menu bar's height is added on top, so the menu
    // bar does not take space from that area.
    setFixedSize(293, 479 + menuBar()->sizeHint().height());
}

// When no tray is available, RxTrayIcon1 stays null, and every method that uses it checks for that
// first.
void TFPrincipal::montaBandeja()
{
    // Offscreen and on bare X servers there is no tray: minimising then stays an ordinary
    // minimise, so the window can always be brought back.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    // Uses the window icon when one is set, and otherwise a standard computer icon, so the tray
    // entry always has an image.
    RxTrayIcon1 = new QSystemTrayIcon(
        windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon(), this);
    RxTrayIcon1->setToolTip(QStringLiteral("Quorvane Integração"));
    // Only a double click restores the window; a single click does nothing.
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            RxTrayIcon1DblClick();
    });
    // Clicking the new-order message counts the same as a double click: the order is seen and the
    // window comes forward.
    connect(RxTrayIcon1, &QSystemTrayIcon::messageClicked, this, [this] { RxTrayIcon1DblClick(); });
    RxTrayIcon1->show();
}

void TFPrincipal::showEvent(QShowEvent* event)
{
    // Runs on every show, including the return from the tray. Each time, the title replaces the
    // one set in the constructor and the window is centred again.
    Versao = 11;
    setWindowTitle(QStringLiteral("Integração - V: %1").arg(Versao));
    if (const QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
    QMainWindow::showEvent(event);
}

void TFPrincipal::tmAtivaAppTimer()
{
    m_integracao->iniciar();
}

void TFPrincipal::mostraBotaoAtivar()
{
    btnAtivarIfood->show();
}

// All three texts are replaced together; mMensagens is overwritten, not appended to.
void TFPrincipal::ExibeStatusLoja(const StatusLojaTela& tela)
{
    lbStatus->setText(tela.status);
    lbMotivo->setText(tela.motivo);
    mMensagens->setPlainText(tela.mensagens);
    // Statuses outside the colour table keep the labels' last colour.
    const QColor cor(tela.cor);
    if (cor.isValid()) {
        pintaRotulo(lbStatus, cor);
        pintaRotulo(lbMotivo, cor);
    }
}

void TFPrincipal::closeEvent(QCloseEvent* event)
{
    // fechar starts as true, so a failure inside the guarded block before the answer arrives also
    // lets the window close.
    bool fechar = true;
    // Settings that cannot be saved do not keep the program open.
    runGuarded(kUnidade, QStringLiteral("FormClose"), [&] {
        fechar = ExibeAlerta(QStringLiteral("Você deseja fechar o Programa?"), TASimNao);
        if (fechar)
            SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    });
    if (!fechar) {
        event->ignore();
        return;
    }
    // m_fechando is set and the timer stopped before encerrar, so a falhaAbertura that arrives
    // during shutdown cannot start iniciar again.
    m_fechando = true;
    tmAtivaApp.stop();
    m_integracao->encerrar();
    event->accept();
    // Emitted only after the close is accepted; ExecutaPrograma connects this signal to the
    // application's quit.
    emit fechado();
}

void TFPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // With a tray, any minimise (from the title bar or the task bar) goes into the tray.
    // m_trazendo leaves out the restores that ExibeNovoPedido makes itself, which must not count
    // as the order being seen.
    if (isMinimized() && RxTrayIcon1)
        AppEvents1Minimize();
    // Restored from the task bar by the user: the order was seen.
    else if (!isMinimized() && !m_trazendo &&
             static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized))
        pedidoVisto();
}

// Takes ownership of the alert: the previous one is deleted and the new one is parented to the
// window. A null pointer simply leaves the window with no alert.
void TFPrincipal::setAlerta(OrderAlert* alerta)
{
    delete m_alerta;
    m_alerta = alerta;
    if (!m_alerta)
        return;
    m_alerta->setParent(this);
    // pedidosNovos goes straight to announce, which ignores empty lists, and announced comes back
    // to ExibeNovoPedido.
    connect(m_integracao, &IntegracaoIfood::pedidosNovos, m_alerta, &OrderAlert::announce);
    connect(m_alerta, &OrderAlert::announced, this, &TFPrincipal::ExibeNovoPedido);
    // A click or a key anywhere in the window means someone is looking at it.
    qApp->installEventFilter(this);
}

void TFPrincipal::ExibeNovoPedido(const QString& titulo, const QString& texto)
{
    // The window has room for a few orders; the tray's notification lists them all.
    QStringList linhas = texto.split(QLatin1Char('\n'));
    // Five lines of text are cut to three, and the third becomes an ellipsis, so two lines show
    // followed by the ellipsis. Exactly three lines show in full.
    if (linhas.size() > kLinhasNovoPedido) {
        linhas.resize(kLinhasNovoPedido);
        linhas.last() = QStringLiteral("…");
    }
    lbNovoPedido->setText(titulo + QLatin1Char('\n') + linhas.join(QLatin1Char('\n')));
    lbNovoPedido->show();
    // With a tray, the message stays for kRepeatMs (sixty seconds), the same span as the sound's
    // repeat, and the window is not moved.
    if (RxTrayIcon1) {
        // Notification servers render the body's markup; a name is no link.
        RxTrayIcon1->showMessage(titulo, EscapaMarcacao(texto), QSystemTrayIcon::Information,
                                 int(OrderAlert::kRepeatMs));
        return;
    }
    // Someone typing in another window of the program keeps the keyboard; the task bar tells.
    if (QWidget* ativa = QApplication::activeWindow(); ativa && ativa != this) {
        QApplication::alert(this);
        return;
    }
    // m_trazendo marks this restore as the program's own, so changeEvent does not mark the order
    // as seen.
    m_trazendo = true;
    trazParaFrente();
    m_trazendo = false;
}

void TFPrincipal::trazParaFrente()
{
    show();
    // Clears only the minimised flag and keeps every other state bit, then adds the active flag.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void TFPrincipal::pedidoVisto()
{
    if (m_alerta)
        m_alerta->seen();
}

bool TFPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type tipo = event->type();
    // The filter is installed on the whole application, so it sees events sent to any child
    // widget. The window() test limits it to this window's widgets, and the pending() test skips
    // calling seen when nothing is waiting.
    if ((tipo == QEvent::MouseButtonPress || tipo == QEvent::KeyPress) && m_alerta && m_alerta->pending() &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this)
        pedidoVisto();
    // The event is never consumed, so the click or key still reaches its target.
    return QMainWindow::eventFilter(watched, event);
}

void TFPrincipal::AppEvents1Minimize()
{
    if (!RxTrayIcon1) {
        showMinimized();
        return;
    }
    // The window is marked as minimised as well as hidden, so its return from the tray arrives in
    // changeEvent as a restore from the minimised state.
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
}

void TFPrincipal::RxTrayIcon1DblClick()
{
    // The order is marked seen before the window comes forward, so the restore that follows does
    // not depend on changeEvent.
    pedidoVisto();
    trazParaFrente();
}
