/*
 * Checks runGuarded and connectGuarded by throwing from a handler, letting ScriptedDialogs answer
 * the alert, and reading the log that ErrorLog writes into a fresh temporary directory. The
 * data-driven case checks two things for each kind of exception: which text the user sees and
 * which text goes to the log. It also checks that the log entry carries the form and event names
 * given to runGuarded. Other cases cover ShowError::No, AlreadyReported and a guarded timer slot
 * that throws on every tick. init and cleanup give each test function its own log.
 */
#include "ScriptedDialogs.h"
#include "base/ErrorLog.h"
#include "base/GuardedRunner.h"
#include "platform/data/DbError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

// Registers std::function<void()> with the meta-type system, so QTest::addColumn and QFETCH can
// carry the throwing handler as a data column.
Q_DECLARE_METATYPE(std::function<void()>)

class TestGuardedRunner : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    // Reads the whole of guarded.log from the current temporary directory, a name that matches the
    // base name set in init. It returns an empty string when the file cannot be opened, which the
    // tests take to mean that nothing was logged.
    QString log() const
    {
        QFile f(m_dir->filePath(QStringLiteral("guarded.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void init()
    {
        // Each test function gets a new temporary directory, so one test's log is never read by
        // the next. Replacing the pointer deletes the previous QTemporaryDir, and with it its
        // directory.
        m_dir = std::make_unique<QTemporaryDir>();
        ErrorLog::instance().setDirectory(m_dir->path());
        ErrorLog::instance().setBaseName(QStringLiteral("guarded"));
    }

    // Runs after each test function, before the next init points the log at a new directory.
    void cleanup() { ErrorLog::instance().reset(); }

    void whatIsShownAndWhatIsLogged_data()
    {
        // Each row holds the handler that throws, the one alert text expected, and a text that the
        // log entry must contain.
        QTest::addColumn<std::function<void()>>("handler");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a plain error")
            << std::function<void()>([] { throw std::runtime_error("falhou"); }) << "falhou"
            << "falhou";
        // A thrown int carries no message, so both the alert and the log get the fixed text "Erro
        // desconhecido".
        QTest::newRow("anything thrown") << std::function<void()>([] { throw 42; }) << "Erro desconhecido"
                                         << "Erro desconhecido";
        QTest::newRow("a refusal of the server")
            << std::function<void()>([] { throw DbError(QStringLiteral("violates check"), "23514"); })
            << "violates check"
            << "violates check";
        // Unlike the previous row, this DbError shows a fixed message in the alert, while the log
        // still keeps the server's own text.
        QTest::newRow("a lost connection") << std::function<void()>([] {
            throw DbError(QStringLiteral("server closed the connection unexpectedly"), "08006", true);
        }) << "A conexão com o banco de dados foi perdida. Tente novamente."
                                           << "server closed the connection unexpectedly";
        QTest::newRow("a lock held elsewhere") << std::function<void()>([] {
            throw DbError(QStringLiteral("canceling statement due to lock timeout"), "55P03");
        }) << "O registro está em uso por outro usuário. Aguarde e tente novamente."
                                               << "canceling statement due to lock timeout";
        // A different code from the row above leads to the same alert text.
        QTest::newRow("a statement that waited too long") << std::function<void()>([] {
            throw DbError(QStringLiteral("canceling statement due to statement timeout"), "57014");
        }) << "O registro está em uso por outro usuário. Aguarde e tente novamente."
                                                          << "canceling statement due to statement timeout";
        // The alert shows only the fixed text, while the log adds the typed value and the field
        // name, each in quotes.
        QTest::newRow("a value the field cannot hold")
            << std::function<void()>(
                   [] { throw InvalidValue(QStringLiteral("Código IBGE"), QStringLiteral("1,5")); })
            << "Valor Digitado Incorretamente"
            << "Valor Digitado Incorretamente: \"1,5\" em \"Código IBGE\"";
    }

    void whatIsShownAndWhatIsLogged()
    {
        QFETCH(std::function<void()>, handler);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        // Holds one scripted answer for each alert the test expects; the timer test chains two
        // answers for its two alerts.
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        // runGuarded returns false when the handler threw, and true when it returned normally.
        QVERIFY(!runGuarded(QStringLiteral("FCadastroPadrao"), QStringLiteral("BtnConfirmarClick"), handler));
        QCOMPARE(dialogs.alertTexts(), QStringList{shown});
        const QString entrada = log();
        // The log entry is passed as the failure message, so a mismatch prints the whole entry.
        QVERIFY2(entrada.contains(logged), qPrintable(entrada));
        QVERIFY(entrada.contains(QStringLiteral("FCadastroPadrao")));
        QVERIFY(entrada.contains(QStringLiteral("BtnConfirmarClick")));
    }

    void aSilentHandlerOnlyLogs()
    {
        ScriptedDialogs dialogs;
        // With ShowError::No, nothing at all reaches the dialogs, yet the error is still written
        // to the log.
        QVERIFY(!runGuarded(
            QStringLiteral("Cidade"), QStringLiteral("Excluir"), [] { throw std::runtime_error("recusado"); },
            ShowError::No));
        QVERIFY(dialogs.calls().isEmpty());
        QVERIFY(log().contains(QStringLiteral("recusado")));
    }

    void anAlreadyReportedStopIsNeitherLoggedNorShown()
    {
        ScriptedDialogs dialogs;
        // AlreadyReported still makes runGuarded return false, but it adds neither an alert nor a
        // log entry.
        QVERIFY(!runGuarded(QStringLiteral("FCadastroPadrao"), QStringLiteral("BtnProximoClick"),
                            [] { throw AlreadyReported(); }));
        QVERIFY(dialogs.calls().isEmpty());
        QVERIFY(log().isEmpty());
        // A handler that returns normally makes runGuarded return true.
        QVERIFY(runGuarded(QStringLiteral("FCadastroPadrao"), QStringLiteral("BtnSairClick"), [] {}));
    }

    // A timer whose handler throws: the event loop goes on and the next tick runs again.
    void aThrowingTimerKeepsTheProgramRunning()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        QTimer timer;
        int ticks = 0;
        // connectGuarded catches each tick's throw and raises an alert for it, so the timer keeps
        // firing.
        connectGuarded(&timer, &QTimer::timeout, this, QStringLiteral("TFPrincipal"),
                       QStringLiteral("tmAtivaAppTimer"), [&] {
                           // The timer stops on the second tick, but the throw still happens on
                           // that tick, so both ticks raise an alert.
                           if (++ticks == 2)
                               timer.stop();
                           throw std::runtime_error("tick");
                       });
        // With a 1 ms interval, QTRY_COMPARE spins the event loop until two ticks have run or its
        // timeout passes.
        timer.start(1);
        QTRY_COMPARE(ticks, 2);
        QCOMPARE(dialogs.alertTexts(), QStringList({"tick", "tick"}));
    }
};

QTEST_MAIN(TestGuardedRunner)
#include "tst_guardedrunner.moc"
