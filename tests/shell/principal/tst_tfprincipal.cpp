#include "ScriptedDialogs.h"
#include "TempAppDir.h"
#include "shell/TFPrincipal.h"
#include "shell/base/ErrorLog.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Stands in for the iFood worker: each start ends as the test chose.
class IntegracaoRoteirizada : public IntegracaoIfood
{
public:
    // The four ways a start can end, one for each signal that iniciar emits.
    enum class Fim { Falha, NaoAtivado, TokenRecusado, EmExecucao };
    // Outcomes are used front to back, one per start. For example, {Falha, EmExecucao} makes the
    // first start emit falhaAbertura and the second emExecucao; any further start emits
    // naoAtivado.
    QList<Fim> roteiro;
    // These counters let the tests check how often the window called each override.
    int inicios = 0;
    int ativacoes = 0;
    int encerramentos = 0;

    void iniciar() override
    {
        ++inicios;
        switch (roteiro.isEmpty() ? Fim::NaoAtivado : roteiro.takeFirst()) {
        case Fim::Falha:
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
    // These overrides only count calls and emit nothing, so an activation never leads to a new
    // start here.
    void ativar() override { ++ativacoes; }
    void encerrar() override { ++encerramentos; }
};

// The declaration order matters: principal keeps a pointer to integracao, and members are
// destroyed in reverse order, so the window goes before the worker it uses.
struct Janela
{
    TempAppDir dir;
    IntegracaoRoteirizada integracao;
    std::unique_ptr<TFPrincipal> principal;

    explicit Janela(QList<IntegracaoRoteirizada::Fim> roteiro)
    {
        // The log is pointed at the temporary folder before the window exists, so failures logged
        // at start-up land there.
        ErrorLog::instance().setDirectory(dir.path());
        integracao.roteiro = roteiro;
        principal = std::make_unique<TFPrincipal>(&integracao);
        principal->setAtrasoInicio(10);
        principal->show();
    }
    // This runs before dir is removed, so the shared log no longer points at a deleted folder when
    // the next test starts.
    ~Janela() { ErrorLog::instance().reset(); }
};
} // namespace

class TestTFPrincipal : public QObject
{
    Q_OBJECT

private slots:
    void layoutBeforeTheStart()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        TFPrincipal& p = *j.principal;
        QCOMPARE(p.windowTitle(), QStringLiteral("Integração - V: 11"));
        QCOMPARE(p.Label2->text(), QStringLiteral("IFOOD"));
        QCOMPARE(p.lbStatus->text(), QStringLiteral("Loja fechada"));
        QCOMPARE(p.lbMotivo->text(), QStringLiteral("."));
        QVERIFY(p.mMensagens->isReadOnly());
        QCOMPARE(p.centralWidget()->size(), QSize(293, 479));
        QVERIFY(p.tmAtivaApp.isActive());
    }

    void notActivatedShowsTheButton()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        // QTRY is needed because the button only appears after the delayed start emits naoAtivado.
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
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        Janela j({IntegracaoRoteirizada::Fim::TokenRecusado});
        QTRY_VERIFY(j.principal->btnAtivarIfood->isVisible());
        QCOMPARE(dialogos.alertTexts(),
                 QStringList{QStringLiteral("Código de autorização expirado. Ative o App Novamente")});
        QCOMPARE(dialogos.calls().first().tipo, TAPressioneESC);
    }

    void openingFailureIsShownAndRetried()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        Janela j({IntegracaoRoteirizada::Fim::Falha, IntegracaoRoteirizada::Fim::EmExecucao});
        // The failed first start must be followed by a second one, which the script makes succeed.
        QTRY_COMPARE(j.integracao.inicios, 2);
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("servidor indisponível")});
        // The opening failure is written to the log file as well as shown.
        QVERIFY(QFile(ErrorLog::instance().filePath()).size() > 0);
        QTRY_COMPARE(j.integracao.inicios, 2);
        QVERIFY(!j.principal->btnAtivarIfood->isVisible());
    }

    void storeStatusColoursStayForUnknownStates()
    {
        Janela j({IntegracaoRoteirizada::Fim::EmExecucao});
        TFPrincipal& p = *j.principal;
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), QColor(Qt::red));
        // The fields are status, reason, colour name and messages; "gray" gives the colour
        // 128,128,128.
        p.ExibeStatusLoja({QStringLiteral("Fechada"), QStringLiteral("Fora do horário"),
                           QStringLiteral("gray"), QStringLiteral("a\n\nb\n-----------------------\n")});
        QCOMPARE(p.lbStatus->text(), QStringLiteral("Fechada"));
        QCOMPARE(p.lbMotivo->text(), QStringLiteral("Fora do horário"));
        QCOMPARE(p.mMensagens->toPlainText(), QStringLiteral("a\n\nb\n-----------------------\n"));
        const QColor cinza(128, 128, 128);
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), cinza);
        // An empty colour keeps the previous one, while empty messages clear the text box.
        p.ExibeStatusLoja({QStringLiteral("?"), QString(), QString(), QString()});
        QCOMPARE(p.lbStatus->text(), QStringLiteral("?"));
        QCOMPARE(p.lbStatus->palette().color(QPalette::WindowText), cinza);
        QCOMPARE(p.lbMotivo->palette().color(QPalette::WindowText), cinza);
        QVERIFY(p.mMensagens->toPlainText().isEmpty());
    }

    void minimiseAndRestoreWithoutATray()
    {
        Janela j({IntegracaoRoteirizada::Fim::NaoAtivado});
        TFPrincipal& p = *j.principal;
        // On the offscreen platform there is no tray icon, so minimising and the double-click
        // handler must work without one.
        QVERIFY(!p.RxTrayIcon1); // offscreen: no tray
        p.AppEvents1Minimize();
        QTRY_VERIFY(p.isMinimized());
        p.RxTrayIcon1DblClick();
        QTRY_VERIFY(!p.isMinimized());
        QVERIFY(p.isVisible());
    }
};

QTEST_MAIN(TestTFPrincipal)
#include "tst_tfprincipal.moc"
