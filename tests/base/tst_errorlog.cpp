/*
 * Tests the error log through GravaLogErro and the ErrorLog singleton. init points the singleton
 * at a fresh temporary folder, a fixed base name, the Brazilian locale and a clock frozen at kNow,
 * so every entry's text is predictable. cleanup resets the singleton so the next test starts from
 * its defaults. An entry is eight CR LF lines, beginning and ending with a separator. The tests
 * cover the exact bytes, appending, locale formats, a log that cannot be opened, the alert on
 * request (also from a worker), and whole entries under concurrent writers.
 */
#include "ScriptedDialogs.h"
#include "base/ErrorLog.h"
#include "base/uFuncoesUteis.h"
#include "platform/os/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>
#include <vector>

namespace {
const QString kSeparator(70, QLatin1Char('-'));
// A frozen time fixes both the Data / Hora line and the picture name.
const QDateTime kNow(QDate(2023, 11, 17), QTime(14, 5, 9));

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestErrorLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString logPath() const { return m_dir->filePath(QStringLiteral("QuorvaneIntegracao.log")); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        ErrorLog& log = ErrorLog::instance();
        log.setDirectory(m_dir->path());
        log.setBaseName(QStringLiteral("QuorvaneIntegracao"));
        log.setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
        log.setClock([] { return kNow; });
    }

    void cleanup() { ErrorLog::instance().reset(); }

    // The log goes where AppFiles puts it, under the executable's name.
    void defaultsToTheLookup()
    {
        // reset drops init's settings, so the folder comes from AppFiles and the file name from
        // the executable's name.
        ErrorLog::instance().reset();
        QCOMPARE(ErrorLog::instance().directory(), AppFiles::logFolder());
        QCOMPARE(ErrorLog::instance().filePath(),
                 AppFiles::logFolder() + QStringLiteral("/tst_errorlog.log"));
    }

    void entryByteForByte()
    {
        // The LOG folder does not exist before the first entry; writing the entry creates it.
        QVERIFY(!QDir(m_dir->filePath(QStringLiteral("LOG"))).exists());
        GravaLogErro(QStringLiteral("TFPesquisaPadrao"), QString(), false, QStringLiteral("Ação inválida"),
                     QStringLiteral("BtnConfirmaClick"));

        // The Foto path joins the module name with the file stamp of the date-time text, so
        // "17/11/2023 14:05:09" becomes "17-11-2023_14-05-09".
        const QString foto = m_dir->path() + QStringLiteral("/LOG/TFPesquisaPadrao_17-11-2023_14-05-09.bmp");
        const QString expected = kSeparator + QStringLiteral("\r\n") +
                                 QStringLiteral("Data / Hora : 17/11/2023 14:05:09\r\n"
                                                "Modulo      : TFPesquisaPadrao\r\n"
                                                "Tabela      : \r\n"
                                                "Função      : BtnConfirmaClick\r\n"
                                                "Foto        : ") +
                                 foto + QStringLiteral("\r\nErro        : Ação inválida\r\n") + kSeparator +
                                 QStringLiteral("\r\n");
        // The local 8-bit encoding is UTF-8 on these machines.
        QCOMPARE(readAll(logPath()), expected.toUtf8());
        // The picture folder exists, but no picture is written.
        QDir photos(m_dir->filePath(QStringLiteral("LOG")));
        QVERIFY(photos.exists());
        QVERIFY(photos.isEmpty());
    }

    void twoEntriesAreAppended()
    {
        GravaLogErro(QStringLiteral("A"), QStringLiteral("polling"), false, QStringLiteral("um"),
                     QStringLiteral("f"));
        GravaLogErro(QStringLiteral("B"), QString(), false, QStringLiteral("dois"), QStringLiteral("g"));
        const QStringList lines = QString::fromUtf8(readAll(logPath())).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 17); // 16 lines and the empty rest after the last CR LF
        QCOMPARE(lines.at(7), kSeparator);
        QCOMPARE(lines.at(8), kSeparator);
        QCOMPARE(lines.at(3), QStringLiteral("Tabela      : polling"));
        QCOMPARE(lines.at(14), QStringLiteral("Erro        : dois"));
        QVERIFY(lines.last().isEmpty());
    }

    void dateTimeFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stamp");
        // The stamp turns slashes and colons into hyphens and spaces into underscores, and keeps
        // dots; "11/17/23 2:05:09 PM" becomes "11-17-23_2-05-09_PM".
        QTest::newRow("pt_BR") << QLocale(QLocale::Portuguese, QLocale::Brazil)
                               << QStringLiteral("17/11/2023 14:05:09")
                               << QStringLiteral("17-11-2023_14-05-09");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                               << QStringLiteral("11/17/23 2:05:09 PM")
                               << QStringLiteral("11-17-23_2-05-09_PM");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                               << QStringLiteral("17.11.23 14:05:09") << QStringLiteral("17.11.23_14-05-09");
    }

    void dateTimeFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(QString, stamp);
        QCOMPARE(ErrorLog::dateTimeText(kNow, locale), text);
        QCOMPARE(ErrorLog::fileStamp(text), stamp);
    }

    void unwritableLogIsReportedAndIgnored()
    {
        // A folder where the file should be: the log cannot be opened.
        QVERIFY(QDir().mkpath(logPath()));
        // The warning must name the log file; GravaLogErro itself returns normally, while write
        // reports false.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^GravaLogErro: .*QuorvaneIntegracao\\.log")));
        GravaLogErro(QStringLiteral("M"), QString(), false, QStringLiteral("perdida"), QStringLiteral("f"));
        QVERIFY(!ErrorLog::instance().write(QStringLiteral("M"), QString(), QStringLiteral("x"),
                                            QStringLiteral("f")));
    }

    void unwritableLogStillShowsTheMessage()
    {
        QVERIFY(QDir().mkpath(logPath()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^GravaLogErro: ")));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(false);
        // The show flag still raises the alert even though the entry could not be written.
        GravaLogErro(QStringLiteral("M"), QString(), true, QStringLiteral("Falha ao gravar"),
                     QStringLiteral("f"));
        QCOMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Falha ao gravar")});
    }

    void showFlagShowsOnlyTheMessage()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(false);
        GravaLogErro(QStringLiteral("TFPrincipal"), QString(), true, QStringLiteral("Sem conexão"),
                     QStringLiteral("FormShow"));
        // Only the message is shown, not the whole entry, and as a press-ESC alert.
        QCOMPARE(dialogs.calls().size(), 1);
        QCOMPARE(dialogs.calls().first().texto, QStringLiteral("Sem conexão"));
        QCOMPARE(dialogs.calls().first().tipo, TAPressioneESC);
    }

    void workerMessageIsShownOnTheInterfaceThread()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(false);
        std::unique_ptr<QThread> worker(QThread::create([] {
            GravaLogErro(QStringLiteral("TDMIfood"), QStringLiteral("integracao"), true,
                         QStringLiteral("Token recusado"), QStringLiteral("Polling"));
        }));
        worker->start();
        // The worker does not wait for the user.
        QVERIFY(worker->wait(5000));
        // The worker has ended but no alert is shown yet: the alert is left for the interface
        // thread, and QTRY_COMPARE processes events until it arrives.
        QVERIFY(dialogs.calls().isEmpty());
        QTRY_COMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Token recusado")});
        // The entry reaches the file as well as the alert.
        QVERIFY(readAll(logPath()).contains("Token recusado"));
    }

    void concurrentEntriesNeverInterleave()
    {
        constexpr int kThreads = 4;
        constexpr int kEntries = 100;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back(QThread::create([t] {
                for (int i = 0; i < kEntries; ++i)
                    GravaLogErro(QStringLiteral("T%1").arg(t), QString(), false,
                                 QStringLiteral("mensagem %1-%2").arg(t).arg(i), QStringLiteral("run"));
            }));
            threads.back()->start();
        }
        for (auto& thread : threads)
            QVERIFY(thread->wait(30000));

        const QStringList lines = QString::fromUtf8(readAll(logPath())).split(QStringLiteral("\r\n"));
        // 4 threads times 100 entries times 8 lines, plus the empty rest after the final CR LF,
        // gives 3201.
        QCOMPARE(lines.size(), kThreads * kEntries * 8 + 1);
        QList<int> next(kThreads, 0);
        for (int e = 0; e < kThreads * kEntries; ++e) {
            const QStringList entry = lines.mid(e * 8, 8);
            QCOMPARE(entry.at(0), kSeparator);
            QCOMPARE(entry.at(7), kSeparator);
            // "Modulo      : " is 14 characters and the "T" sits at index 14, so mid(15) leaves
            // the thread number.
            const int t = entry.at(2).mid(15).toInt();
            // Each thread's entries appear whole and in its own order.
            QCOMPARE(entry.at(6), QStringLiteral("Erro        : mensagem %1-%2").arg(t).arg(next[t]++));
        }
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_errorlog.moc"
