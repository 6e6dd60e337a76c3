/*
 * Tests the main window against a scripted double of the integration worker, where each start ends
 * with whichever outcome the test queued. Janela points the error log at a temporary folder,
 * builds the window around the double, shortens its start delay and shows it. The window then
 * starts the double from its own timer. The tests cover the window's layout, its reaction to each
 * outcome (activation button, alerts, retries), the store-status display, the titles as seen by
 * the platform or an X server, and minimising when there is no tray.
 */
#include "ScriptedDialogs.h"
#include "TempAppDir.h"
#include "base/ErrorLog.h"
#include "dialogs/TFObterCampo.h"
#include "shell/Inicializacao.h"
#include "shell/TFPrincipal.h"

#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// Stands in for the iFood worker: each start ends as the test chose.
class IntegracaoRoteirizada : public IntegracaoIfood
{
public:
    // The four ways a start can end, each mapped in iniciar to one signal of the worker's
    // interface.
    enum class Fim { Falha, NaoAtivado, TokenRecusado, EmExecucao };
    // Consumed front first, one entry per iniciar call; once it is empty every further start ends
    // as NaoAtivado. With {Falha, EmExecucao}, the first start emits falhaAbertura, the second
    // emExecucao and any later one naoAtivado.
    QList<Fim> roteiro;
    // Counters the tests read to learn how often the window called each method.
    int inicios = 0;
    int ativacoes = 0;
    int encerramentos = 0;

    void iniciar() override
    {
        ++inicios;
        // Taking the entry here keeps the outcome tied to the order of the calls rather than to
        // timing.
        switch (roteiro.isEmpty() ? Fim::NaoAtivado : roteiro.takeFirst()) {
        case Fim::Falha:
            // This text is what openingFailureIsShownAndRetried expects to see as the alert.
            emit falhaAbertura(QStringLiteral("servidor indisponível"));
            break;
        case Fim::NaoAtivado:
            emit naoAtivado();
            break;
        case Fim::TokenRecusado:
            emit tokenRecusado();
            break;
        case Fim::EmExecucao:
            emit emExecucao();
            break;
        }
    }
    // Only counts and emits nothing, so the window gets no new outcome after the button is
    // clicked.
    void ativar() override { ++ativacoes; }
    void encerrar() override { ++encerramentos; }
};

// The title the X server holds for the window: what a window manager puts in the title bar.
QString tituloNoServidorX(QWidget* janela)
{
    // The caller reaches this only when the platform is xcb, where the X11 native interface
    // applies.
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conexao = x11->connection();
    // Interns an atom by name; the reply is released with free as xcb requires, and a missing
    // reply gives XCB_ATOM_NONE.
    const auto atomo = [conexao](const char* nome) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            conexao, xcb_intern_atom(conexao, 0, uint16_t(strlen(nome)), nome), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(r);
        return a;
    };
    // Asks for _NET_WM_NAME as UTF8_STRING. The length is counted in 32-bit units, so 1024 allows
    // up to 4096 bytes of title.
    const xcb_get_property_cookie_t pedido = xcb_get_property(
        conexao, 0, xcb_window_t(janela->winId()), atomo("_NET_WM_NAME"), atomo("UTF8_STRING"), 0, 1024);
    xcb_get_property_reply_t* resposta = xcb_get_property_reply(conexao, pedido, nullptr);
    // The marker cannot equal any expected title, so the comparison fails and shows what happened.
    if (!resposta)
        return QStringLiteral("(no _NET_WM_NAME)");
    // The length is passed explicitly because the property value is not NUL-terminated.
    const QString titulo = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(resposta)),
                                             xcb_get_property_value_length(resposta));
    free(resposta);
    return titulo;
}

// The members are declared in this order so that the window, which holds a pointer to integracao,
// is destroyed before the double and before the folder.
struct Janela
{
    TempAppDir dir;
    IntegracaoRoteirizada integracao;
    std::unique_ptr<TFPrincipal> principal;

    explicit Janela(QList<IntegracaoRoteirizada::Fim> roteiro)
    {
        // Pointed at the folder before the window exists, so that anything logged during the first
        // start lands where a test can read it.
        ErrorLog::instance().setDirectory(dir.path());
        integracao.roteiro = roteiro;
        principal = std::make_unique<TFPrincipal>(&integracao);
        // A short delay makes the scripted start happen within the QTRY waits of the tests.
        principal->setAtrasoInicio(10);
        principal->show();
    }
    ~Janela() { ErrorLog::instance().reset(); }
};
} // namespace

class TestTFPrincipal : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the first start has been handled: the timer is still running and the status
    // shows its initial texts.
    void layoutBeforeTheStart()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        TFPrincipal& p = *j.principal;
        QCOMPARE(p.windowTitle(), QStringLiteral("Integração - V: 11"));
        QCOMPARE(p.Label2->text(), QStringLiteral("IFOOD"));
        QCOMPARE(p.lbStatus->text(), QStringLiteral("Loja fechada"));
        QCOMPARE(p.lbMotivo->text(), QStringLiteral("."));
        QVERIFY(p.mMensagens->isReadOnly());
        // The central widget keeps a fixed size.
        QCOMPARE(p.centralWidget()->size(), QSize(293, 479));
        QVERIFY(p.tmAtivaApp.isActive());
    }

    void notActivatedShowsTheButton()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        // Waits with QTRY because the start comes from the window's timer, not from the
        // constructor.
        QTRY_VERIFY(j.principal->btnAtivarIfood->isVisible());
        QTest::mouseClick(j.principal->btnAtivarIfood, Qt::LeftButton);
        QCOMPARE(j.integracao.ativacoes, 1);
        // The activation does not start the integration in this run.
        QTest::qWait(50);
        QCOMPARE(j.integracao.inicios, 1);
        QVERIFY(j.principal->btnAtivarIfood->isVisible());
    }

    void refusedTokenAlertsOnceAndShowsTheButton()
    {
        // Created before the window so that the alert raised during the start is answered by the
        // script instead of blocking.
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        Janela j({IntegracaoRoteirizada::Fim::TokenRecusado});
        QTRY_VERIFY(j.principal->btnAtivarIfood->isVisible());
        QCOMPARE(dialogos.alertTexts(),
                 QStringList{QStringLiteral("Código de autorização expirado. Ative o App Novamente")});
        // The alert is of the kind dismissed with Escape.
        QCOMPARE(dialogos.calls().first().tipo, TAPressioneESC);
    }

    void openingFailureIsShownAndRetried()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        Janela j({IntegracaoRoteirizada::Fim::Falha, IntegracaoRoteirizada::Fim::EmExecucao});
        // The count reaches two only if the window starts again after the failure; the second
        // start ends as EmExecucao.
        QTRY_COMPARE(j.integracao.inicios, 2);
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("servidor indisponível")});
        // The failure was also written to the error log in the fixture's folder.
        QVERIFY(QFile(ErrorLog::instance().filePath()).size() > 0);
        QTRY_COMPARE(j.integracao.inicios, 2);
        // Once the integration is running, the activation button stays hidden.
        QVERIFY(!j.principal->btnAtivarIfood->isVisible());
    }

    void storeStatusColoursStayForUnknownStates()
    {
        Janela j({IntegracaoRoteirizada::Fim::EmExecucao});
        TFPrincipal& p = *j.principal;
        // Before any status arrives the status label is red.
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The four fields are the status, the reason, a colour name and the message text. The name
        // gray resolves to (128, 128, 128).
        p.ExibeStatusLoja({QStringLiteral("Fechada"), QStringLiteral("Fora do horário"),
                           QStringLiteral("gray"), QStringLiteral("a\n\nb\n-----------------------\n")});
        QCOMPARE(p.lbStatus->text(), QStringLiteral("Fechada"));
        QCOMPARE(p.lbMotivo->text(), QStringLiteral("Fora do horário"));
        QCOMPARE(p.mMensagens->toPlainText(), QStringLiteral("a\n\nb\n-----------------------\n"));
        const QColor cinza(128, 128, 128);
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), cinza);
        // An empty colour keeps the previous colour on both labels, and an empty message text
        // clears the message box.
        p.ExibeStatusLoja({QStringLiteral("?"), QString(), QString(), QString()});
        QCOMPARE(p.lbStatus->text(), QStringLiteral("?"));
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), cinza);
        QCOMPARE(p.lbMotivo->palette().color(QPalette::WindowText), cinza);
        QVERIFY(p.mMensagens->toPlainText().isEmpty());
    }

    // While another program polls the store the window says so, whole beside a new-order notice
    // and a long status; it goes when this program takes over or the integration stops.
    void anotherComputerReceivesTheOrders()
    {
        Janela j({IntegracaoRoteirizada::Fim::EmExecucao});
        TFPrincipal& p = *j.principal;
        QLabel* aviso = p.lbOutroComputador;
        QTRY_COMPARE(j.integracao.inicios, 1);
        QVERIFY(!aviso->isVisible());
        // Passing false means the orders go to another computer, and the notice appears.
        emit j.integracao.recebePedidos(false);
        QVERIFY(aviso->isVisible());
        QCOMPARE(aviso->text(), QStringLiteral("Pedidos recebidos por outro computador"));
        p.ExibeStatusLoja({QStringLiteral("Loja aberta com restrições"),
                           QStringLiteral("Área de entrega reduzida"), QStringLiteral("olive"), QString()});
        p.ExibeNovoPedido(
            QStringLiteral("3 novos pedidos iFood"),
            QStringLiteral("#1 Ana - R$\u00A010,00\n#2 Bia - R$\u00A020,00\n#3 Caio - R$\u00A030,00"));
        // Lets the layout settle after the new texts before any geometry is measured.
        QCoreApplication::processEvents();
        // Each label must be at least as tall as its wrapped text needs at its current width, so
        // that no line is cut off.
        for (QLabel* rotulo : {aviso, p.Label2, p.lbNovoPedido, p.lbStatus, p.lbMotivo})
            QVERIFY2(rotulo->height() >= rotulo->heightForWidth(rotulo->width()),
                     qPrintable(rotulo->objectName()));
        // The notice sits wholly above the new-order label, and the reason sits wholly above the
        // message box.
        QVERIFY(aviso->geometry().bottom() < p.lbNovoPedido->geometry().top());
        QVERIFY(p.lbMotivo->geometry().bottom() < p.mMensagens->geometry().top());

        // Passing true hides the notice; a start failure hides it as well, even after false was
        // emitted again.
        emit j.integracao.recebePedidos(true);
        QVERIFY(!aviso->isVisible());
        emit j.integracao.recebePedidos(false);
        emit j.integracao.falhaInicio(QStringLiteral("falhou"));
        QVERIFY(!aviso->isVisible());
    }

    // iFood's status texts are shown as they come, markup included.
    void statusLinesShowMarkupLiterally()
    {
        Janela j({IntegracaoRoteirizada::Fim::EmExecucao});
        TFPrincipal& p = *j.principal;
        const QString marcado = QStringLiteral("<b>x</b>");
        p.ExibeStatusLoja({marcado, marcado, QStringLiteral("green"), QString()});
        for (QLabel* rotulo : {p.lbStatus, p.lbMotivo}) {
            QCOMPARE(rotulo->text(), marcado);
            // Drawn as rich text only the "x" would take room.
            QVERIFY(rotulo->sizeHint().width() >= QFontMetrics(rotulo->font()).horizontalAdvance(marcado));
        }
    }

    // The program's windows carry their titles exactly as it sets them: nothing appended by the
    // platform. Offscreen the platform window's title stands for it; the same test run on an
    // X server (see CMakeLists.txt) reads the title the window manager shows.
    void titlesStandAsTheProgramSetsThem_data()
    {
        // Each row gives whether it uses the main window and the title expected on it.
        QTest::addColumn<bool>("principal");
        QTest::addColumn<QString>("titulo");
        QTest::newRow("main window") << true << QStringLiteral("Integração - V: 11");
        QTest::newRow("activation") << false << QStringLiteral("Ativação Ifood");
        QTest::newRow("administrator") << false << QStringLiteral("Liberação ADM");
    }

    void titlesStandAsTheProgramSetsThem()
    {
        QFETCH(bool, principal);
        QFETCH(QString, titulo);
        PreparaAplicacao();
        std::unique_ptr<Janela> j;
        // The field dialog is built in every row but is shown only in rows without the main
        // window.
        TFObterCampo campo;
        QWidget* janela = &campo;
        if (principal) {
            j = std::make_unique<Janela>(
                QList<IntegracaoRoteirizada::Fim>{IntegracaoRoteirizada::Fim::NaoAtivado});
            janela = j->principal.get();
        } else {
            // The row's title goes in as the first field, the one the dialog takes as its window
            // title.
            campo.prepara({titulo, QStringLiteral("Informe o código"), tcString, 0, 0, QString()});
            campo.show();
        }
        // Waits until the window is exposed so that its native window exists and carries a title.
        QVERIFY(QTest::qWaitForWindowExposed(janela));
        QCOMPARE(janela->windowTitle(), titulo);
        // The platform window's title must match exactly, with no suffix added.
        QCOMPARE(janela->windowHandle()->title(), titulo);
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QCOMPARE(tituloNoServidorX(janela), titulo);
    }

    void minimiseAndRestoreWithoutATray()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        TFPrincipal& p = *j.principal;
        // No tray icon exists on the offscreen platform, so minimising and restoring go through
        // the window itself.
        QVERIFY(!p.RxTrayIcon1); // offscreen: no tray
        p.AppEvents1Minimize();
        QTRY_VERIFY(p.isMinimized());
        // The double-click handler is called directly, because no tray icon exists to click.
        p.RxTrayIcon1DblClick();
        QTRY_VERIFY(!p.isMinimized());
        QVERIFY(p.isVisible());
    }
};

QTEST_MAIN(TestTFPrincipal)
#include "tst_tfprincipal.moc"
