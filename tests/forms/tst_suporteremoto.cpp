// Remote support from the "Suporte" button of a real window against an HTTPS peer on 127.0.0.1:
// the checked package starts its tool by full path; a package with another SHA-256, an entry
// leaving its folder, a link or no tool runs nothing; a package already checked is not fetched
// again; "Cancelar" and the deadline end a download that never comes; FinalizaProcesso ends
// processes by their executable's name; the tool's windows are asked to close on X11.
#include "FileTree.h"
#include "Gestures.h"
#include "HttpsPeer.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "TempAppDir.h"
#include "ZipBuilder.h"
#include "base/ErrorLog.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "forms/AjudaFormulario.h"
#include "forms/SuporteRemoto.h"
#include "forms/filtro/TFFiltroString.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

const QString kFalhou = QStringLiteral("Não foi possível iniciar o suporte remoto.");
const QString kFerramenta = QStringLiteral("QuorvaneSuporte");

// Reads a whole file; an absent or unreadable file gives empty bytes, so a later contains() check
// just fails instead of the test stopping here.
QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lowercase hex digest: the form written to sha256= in arquivo.ini and the name of the folder the
// tool is unpacked into, which the file-tree checks rebuild from it.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Builds the zip inside a throwaway folder and returns its bytes, read before the folder is
// removed at scope end; a builder failure aborts the whole run, since no row could go on without
// its package.
QByteArray zip(const QList<ZipEntrySpec>& entradas)
{
    QTemporaryDir dir;
    const QString arquivo = dir.filePath(QStringLiteral("p.zip"));
    QString erro;
    if (!writeZip(arquivo, entradas, &erro))
        qFatal("%s", qPrintable(erro));
    return conteudo(arquivo);
}

} // namespace

class TestSuporteRemoto : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dados; // the user's data folder (XDG_DATA_HOME)
    // Made the current folder in initTestCase, so the tests can prove nothing is written relative
    // to the working folder; after a successful run it holds only the marker file.
    QTemporaryDir m_trabalho;
    // The application folder holding arquivo.ini, the data modules and the error log; it is
    // created only after the working folder changes.
    std::unique_ptr<TempAppDir> m_app;
    // Started once for all tests; each path either serves fixed bytes or hangs, and requests(path)
    // counts the fetches, so every test compares against a count taken before its own click.
    HttpsPeer m_servidor;
    QByteArray m_ferramenta; // the marker tool's bytes
    // Marker tool plus a readme; its SHA-256 is the configured one in most tests, and "/bom"
    // serves it throughout.
    QByteArray m_pacoteBom;
    // Path of the file the marker tool writes when it runs; it reaches the tool through
    // QV_MARKER_FILE, and its existence is what shows that the tool ran.
    QString m_marcador;

    // Where the code under test keeps the downloaded zip and one unpacked folder per configured
    // SHA-256.
    QString pastaSuporte() const { return m_dados.filePath(QStringLiteral("quorvane-integracao/suporte")); }

    // arquivo.ini's [suporte] for a package served at `caminho` with that SHA-256.
    void configura(const QString& caminho, const QByteArray& hash)
    {
        // Rewrites the whole arquivo.ini, so no setting carries over from an earlier test; cafile
        // lets TLS to the local peer verify.
        m_app->write(QStringLiteral("arquivo.ini"),
                     QStringLiteral("[suporte]\nurl=%1\nsha256=%2\ncafile=%3\n")
                         .arg(m_servidor.url(caminho), QString::fromLatin1(hash), m_servidor.caFile())
                         .toUtf8());
    }

    // A person clicks "Suporte" in a filter dialog.
    static void clicaSuporte()
    {
        // The dialog lives only for this call; dialogs that the click opens are answered by
        // whatever ScriptedDialogs or NextModal the caller set up beforehand.
        TFFiltroString janela;
        janela.show();
        // In this void helper, a failing QVERIFY only returns from the helper; the caller's own
        // checks then fail.
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        clica(janela.BtnSuporte);
    }

    // Empty when nothing was logged, since init() deletes the log file before each test.
    QString log() const { return QString::fromUtf8(conteudo(ErrorLog::instance().filePath())); }

private slots:
    void initTestCase()
    {
        // Set before anything resolves the data folder, so pastaSuporte() names the folder the
        // code under test really uses.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dados.path()));
        QVERIFY(QDir::setCurrent(m_trabalho.path()));
        m_app = std::make_unique<TempAppDir>();
        CriaModulosDados(m_app->path());
        ErrorLog::instance().setDirectory(m_app->path());
        QString erro;
        QVERIFY2(m_servidor.start(&erro), qPrintable(erro));
        // The marker tool's path comes from the QV_MARKER_TOOL macro; an empty read means the
        // build did not provide it.
        m_ferramenta = conteudo(QStringLiteral(QV_MARKER_TOOL));
        QVERIFY(!m_ferramenta.isEmpty());
        m_pacoteBom =
            zip({zipExecutable(kFerramenta, m_ferramenta), {QStringLiteral("leia-me.txt"), "Suporte"}});
        m_servidor.serve(QStringLiteral("/bom/QuorvaneSuporte.zip"), m_pacoteBom);
        // The request is accepted and never answered; cancelar and prazoEsgotado use it to keep a
        // download waiting.
        m_servidor.hang(QStringLiteral("/parado/QuorvaneSuporte.zip"));
        m_marcador = m_trabalho.filePath(QStringLiteral("marcador.txt"));
        // Inherited by every tool started from here on, including the one the support code
        // launches.
        qputenv("QV_MARKER_FILE", QFile::encodeName(m_marcador));
    }
    void init()
    {
        // Removing the whole data subfolder means each test starts with no cached package and no
        // unpacked tool.
        QDir(m_dados.filePath(QStringLiteral("quorvane-integracao"))).removeRecursively();
        QFile::remove(m_marcador);
        QFile::remove(ErrorLog::instance().filePath());
    }
    // Pairs with CriaModulosDados in initTestCase.
    void cleanupTestCase() { LiberaModulosDados(); }

    void chamaSuporte_data()
    {
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<bool>("hashDoServido"); // false: the good package's is configured
        QTest::addColumn<QString>("noLog");      // empty: the tool runs
        // What the support folder holds afterwards; "<h>" stands for the configured SHA-256.
        QTest::addColumn<QStringList>("restos");
        // Rows whose package matches the configured SHA-256 but is refused while unpacking: the
        // zip stays, and no per-hash folder is left.
        const QStringList soPacote{"QuorvaneSuporte.zip"};
        // An empty "servido" means the good package, served at the row's own path.
        QTest::newRow("pacote conferido")
            << QByteArray() << true << QString()
            << QStringList{"<h>", "<h>/QuorvaneSuporte", "<h>/leia-me.txt", "QuorvaneSuporte.zip"};
        // A package that is not the configured one is deleted; a checked one that cannot be
        // unpacked stays, unpacked nowhere.
        QTest::newRow("outro SHA-256")
            << zip({zipExecutable(kFerramenta, "#!/bin/sh\n")}) << false << "SHA-256" << QStringList();
        // The zip is kept, because its SHA-256 matched; the log must name the quoted "..".
        QTest::newRow("entrada com ..")
            << zip({zipExecutable(kFerramenta, ""), {QStringLiteral("../../fora.txt"), "x"}}) << true
            << "\"..\"" << soPacote;
        // The absolute entry points into the working folder, which must stay empty when the checks
        // run.
        QTest::newRow("entrada absoluta")
            << zip({zipExecutable(kFerramenta, ""), {m_trabalho.filePath(QStringLiteral("fora.txt")), "x"}})
            << true << "absoluto" << soPacote;
        QTest::newRow("link") << zip({zipLink(kFerramenta, "/bin/true")}) << true << "link" << soPacote;
        QTest::newRow("sem a ferramenta") << zip({{QStringLiteral("leia-me.txt"), "x"}}) << true
                                          << "não tem o arquivo QuorvaneSuporte" << soPacote;
        // Made on Windows: no Unix modes, and the tool runs all the same.
        QTest::newRow("sem modos Unix")
            << zip({{kFerramenta, m_ferramenta, 0}, {QStringLiteral("leia-me.txt"), "Suporte", 0}}) << true
            << QString()
            << QStringList{"<h>", "<h>/QuorvaneSuporte", "<h>/leia-me.txt", "QuorvaneSuporte.zip"};
        // The file is unpacked but cannot run, so its folder stays; that package has no readme,
        // hence no "<h>/leia-me.txt".
        QTest::newRow("ferramenta que não inicia")
            << zip({zipExecutable(kFerramenta, "isto não é um programa\n")}) << true
            << "Não foi possível iniciar" << QStringList{"<h>", "<h>/QuorvaneSuporte", "QuorvaneSuporte.zip"};
    }
    void chamaSuporte()
    {
        QFETCH(QByteArray, servido);
        QFETCH(bool, hashDoServido);
        QFETCH(QString, noLog);
        QFETCH(QStringList, restos);
        const QByteArray pacote = servido.isEmpty() ? m_pacoteBom : servido;
        // Each row gets its own path, named after the data tag, so that path's request count
        // starts at zero and must be exactly one after the click.
        const QString caminho = QStringLiteral("/%1/QuorvaneSuporte.zip").arg(QTest::currentDataTag());
        m_servidor.serve(caminho, pacote);
        // With false, the good package's SHA-256 is configured while another package is served, so
        // the check after download fails.
        const QString hash = QString::fromLatin1(sha256(hashDoServido ? pacote : m_pacoteBom));
        configura(caminho, hash.toLatin1());
        ScriptedDialogs dialogos;
        // Only failing rows expect an alert; answering it lets the modal return so the click
        // finishes.
        if (!noLog.isEmpty())
            dialogos.answerAlerta(true);

        clicaSuporte();

        // One download whether the run then succeeds or fails.
        QCOMPARE(m_servidor.requests(caminho), 1);
        const QString pastaFerramenta = QDir(pastaSuporte()).filePath(hash);
        if (noLog.isEmpty()) {
            QVERIFY(dialogos.calls().isEmpty());
            // QTRY because the tool is launched without waiting; "args=0" shows it started with no
            // arguments and wrote its marks.
            QTRY_VERIFY(conteudo(m_marcador).contains("args=0"));
            const QString marcas = QString::fromUtf8(conteudo(m_marcador));
            // The tool's working folder is the per-hash folder, not the test's working folder.
            QVERIFY2(marcas.contains(QStringLiteral("cwd=%1\n").arg(pastaFerramenta)), qPrintable(marcas));
            QVERIFY2(marcas.contains(QStringLiteral("program=%1/%2\n").arg(pastaFerramenta, kFerramenta)),
                     qPrintable(marcas));
        } else {
            QCOMPARE(dialogos.alertTexts(), QStringList{kFalhou});
            QVERIFY2(log().contains(noLog), qPrintable(log()));
            // Gives a tool that was wrongly started time to write the marker before its absence is
            // checked.
            QTest::qWait(300);
            QVERIFY(!QFile::exists(m_marcador));
        }
        // Sorted because the hex name may begin with a digit, sorting before
        // "QuorvaneSuporte.zip", or with a-f, sorting after the uppercase Q.
        restos.replaceInStrings(QStringLiteral("<h>"), hash).sort(); // in fileTree's order
        QCOMPARE(fileTree(pastaSuporte()), restos);
        // Nothing in the working folder, nothing beside the user's data folder.
        QCOMPARE(fileTree(m_trabalho.path()), noLog.isEmpty() ? QStringList{"marcador.txt"} : QStringList());
        // Catches "fora.txt" written anywhere under the data folder by an escaping entry.
        QCOMPARE(fileTree(m_dados.path()).filter(QStringLiteral("fora")), QStringList());
    }

    // A package whose SHA-256 is right is used as it is; its tool is unpacked again when missing,
    // and a package changed on the disk is fetched again.
    void pacoteConferidoNaoBaixaDeNovo()
    {
        // "/bom" is also fetched by other tests, so counts are taken relative to "antes".
        const QString caminho = QStringLiteral("/bom/QuorvaneSuporte.zip");
        const QByteArray hash = sha256(m_pacoteBom);
        configura(caminho, hash);
        const QString pastaFerramenta = QDir(pastaSuporte()).filePath(QString::fromLatin1(hash));
        const int antes = m_servidor.requests(caminho);
        // "baixados" is the total number of downloads expected since "antes", not the number for
        // this call.
        const auto chama = [&](int baixados) {
            QFile::remove(m_marcador);
            ScriptedDialogs dialogos;
            clicaSuporte();
            QTRY_VERIFY(QFile::exists(m_marcador));
            QCOMPARE(m_servidor.requests(caminho), antes + baixados);
        };
        // Trace: the first call downloads (1), the second reuses the checked zip (still 1), the
        // third unpacks again from the cached zip after the tool folder is removed (still 1), and
        // the fourth fetches again because the appended byte breaks the SHA-256 (2).
        chama(1);
        chama(1);
        QVERIFY(QDir(pastaFerramenta).removeRecursively());
        chama(1);
        QFile pacote(QDir(pastaSuporte()).filePath(QStringLiteral("QuorvaneSuporte.zip")));
        QVERIFY(pacote.open(QIODevice::Append));
        pacote.write("x");
        pacote.close();
        chama(2);
        // The altered zip on the disk was replaced by the fetched good bytes.
        QCOMPARE(conteudo(pacote.fileName()), m_pacoteBom);
    }

    // What runs is what the SHA-256 checked: a tool changed on the disk after it was unpacked is
    // unpacked again from the checked package, and the run bit it lost comes back.
    void soRodaOConferido()
    {
        const QByteArray hash = sha256(m_pacoteBom);
        configura(QStringLiteral("/bom/QuorvaneSuporte.zip"), hash);
        ScriptedDialogs dialogos;
        clicaSuporte();
        QTRY_VERIFY(QFile::exists(m_marcador));
        QFile::remove(m_marcador);
        QFile trocada(
            QDir(pastaSuporte()).filePath(QString::fromLatin1(hash) + QLatin1Char('/') + kFerramenta));
        // Replaced, not rewritten: the first run may still be ending, and a running program's
        // file cannot be opened for writing.
        QVERIFY(trocada.remove());
        // Rewritten as a script that would write "trocada" into the marker file.
        QVERIFY(trocada.open(QIODevice::WriteOnly));
        trocada.write("#!/bin/sh\necho trocada > \"$QV_MARKER_FILE\"\n");
        trocada.close();
        // Read and write for the owner only: the run bit is gone.
        QVERIFY(trocada.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        clicaSuporte();
        // "args=0" comes from the real tool only; the script writes nothing else.
        QTRY_VERIFY(conteudo(m_marcador).contains("args=0"));
        QVERIFY(!conteudo(m_marcador).contains("trocada"));
        QVERIFY(dialogos.calls().isEmpty());
        // The second run put the checked tool's bytes back over the script.
        QCOMPARE(conteudo(trocada.fileName()), m_ferramenta);
    }

    void semSha256NadaEBaixado()
    {
        // A [suporte] section with a url but no sha256 key.
        m_app->write(QStringLiteral("arquivo.ini"),
                     QStringLiteral("[suporte]\nurl=%1\n")
                         .arg(m_servidor.url(QStringLiteral("/bom/QuorvaneSuporte.zip")))
                         .toUtf8());
        QVERIFY(ArquivoIni(m_app->path()).suporteSha256().isEmpty()); // as defaults.ini ships
        const int antes = m_servidor.requests(QStringLiteral("/bom/QuorvaneSuporte.zip"));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        clicaSuporte();
        QCOMPARE(dialogos.alertTexts(),
                 QStringList{QStringLiteral("O Suporte Remoto Não Está Instalado Neste Computador!")});
        // No request is made and no support folder is created: the download never starts without a
        // SHA-256.
        QCOMPARE(m_servidor.requests(QStringLiteral("/bom/QuorvaneSuporte.zip")), antes);
        QVERIFY(!QFileInfo::exists(pastaSuporte()));
    }

    // The progress window's "Cancelar" ends a download that never comes: nothing is shown or run.
    void cancelar()
    {
        // The hanging path, with the good package's SHA-256 configured.
        configura(QStringLiteral("/parado/QuorvaneSuporte.zip"), sha256(m_pacoteBom));
        ScriptedDialogs dialogos;
        bool cancelado = false;
        // The callback runs on the progress window; it first waits until the request reaches the
        // peer, so "Cancelar" interrupts a download already under way.
        NextModal<QProgressDialog> progresso([&](QProgressDialog& janela) {
            QCOMPARE(janela.labelText(), QStringLiteral("Preparando o suporte remoto..."));
            QTRY_COMPARE(m_servidor.requests(QStringLiteral("/parado/QuorvaneSuporte.zip")), 1);
            // The progress window's only push button, checked by its text before it is clicked.
            auto* botao = janela.findChild<QPushButton*>();
            QCOMPARE(botao->text(), QStringLiteral("Cancelar"));
            clica(botao);
            cancelado = true;
        });
        QElapsedTimer relogio;
        relogio.start();
        clicaSuporte();
        QVERIFY(progresso.ran() && cancelado);
        // The 10 s bound shows that cancelling ended the wait, not the download deadline.
        QVERIFY(relogio.elapsed() < 10000);
        QVERIFY(dialogos.calls().isEmpty());
        // Nothing, not even a partial zip, is left in the support folder.
        QCOMPARE(fileTree(pastaSuporte()), QStringList());
    }

    void prazoEsgotado()
    {
        configura(QStringLiteral("/parado/QuorvaneSuporte.zip"), sha256(m_pacoteBom));
        // Reads the same settings the button would use, then cuts the deadline to 1000 ms and
        // calls ChamaSuporte directly, bypassing the button.
        ConfiguracaoSuporte c = ConfiguracaoSuporte::le(ArquivoIni(m_app->path()));
        c.limites.deadlineMs = 1000;
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        QElapsedTimer relogio;
        relogio.start();
        ChamaSuporte(c);
        QVERIFY(relogio.elapsed() < 5000);
        QCOMPARE(dialogos.alertTexts(), QStringList{kFalhou});
        // The log gives the 1000 ms deadline in seconds.
        QVERIFY2(log().contains(QStringLiteral("Prazo de 1 s esgotado")), qPrintable(log()));
        QCOMPARE(fileTree(pastaSuporte()), QStringList());
    }

    void configuracaoRecusada_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("noLog");
        // A well-formed SHA-256, so in these rows only the other key is at fault; port 1 is never
        // reached.
        const QString hash = QString::fromLatin1(sha256("x"));
        QTest::newRow("http") << QStringLiteral("url=http://127.0.0.1:1/p.zip\nsha256=%1").arg(hash)
                              << "https";
        // "abc" is far shorter than a SHA-256 hex digest.
        QTest::newRow("sha256 curto")
            << QStringLiteral("url=https://127.0.0.1:1/p.zip\nsha256=abc") << "sha256";
        // A tool name with a path in it is refused before anything is fetched.
        QTest::newRow("executavel com caminho")
            << QStringLiteral("url=https://127.0.0.1:1/p.zip\nsha256=%1\nexecutavel=../bin/sh").arg(hash)
            << "executavel";
    }
    // Refused settings end no running tool either.
    void configuracaoRecusada()
    {
        QFETCH(QString, ini);
        QFETCH(QString, noLog);
        QTemporaryDir dir;
        // A running tool with the package tool's name, started first, shows that a refused setting
        // also ends nothing.
        QProcess rodando;
        const QString caminho = dir.filePath(kFerramenta);
        QVERIFY(QFile::copy(QStringLiteral(QV_MARKER_TOOL), caminho));
        QVERIFY(QFile::setPermissions(caminho, QFile::ReadOwner | QFile::ExeOwner));
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QV_MARKER_SECONDS"), QStringLiteral("30"));
        // Its own marker file, so it never touches m_marcador.
        ambiente.insert(QStringLiteral("QV_MARKER_FILE"), dir.filePath(QStringLiteral("marcas")));
        rodando.setProcessEnvironment(ambiente);
        rodando.start(caminho, {});
        QVERIFY(rodando.waitForStarted());

        // These rows write no cafile.
        m_app->write(QStringLiteral("arquivo.ini"), ("[suporte]\n" + ini + "\n").toUtf8());
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        clicaSuporte();
        QCOMPARE(dialogos.alertTexts(), QStringList{kFalhou});
        QVERIFY2(log().contains(noLog), qPrintable(log()));
        QVERIFY(!QFileInfo::exists(pastaSuporte()));
        // Still running 300 ms later: nothing ended it.
        QVERIFY(!rodando.waitForFinished(300));
        // Ends the helper process so it does not outlive the row.
        rodando.kill();
        rodando.waitForFinished();
    }

    void finalizaProcesso_data()
    {
        QTest::addColumn<QString>("nome"); // "<primeiro>": the first one's full path
        QTest::addColumn<bool>("primeiroTermina");
        QTest::addColumn<bool>("segundoTermina");
        QTest::newRow("nome exato") << "QuorvaneSuporte" << true << false;
        QTest::newRow("outra caixa") << "quorvanesuporte" << true << false;
        // The full 16-letter name ends only the second process, so matching goes past the kernel's
        // 15-letter cut.
        QTest::newRow("o de 16 letras") << "QUORVANESUPORTE2" << false << true;
        QTest::newRow("caminho completo") << "<primeiro>" << true << false;
        // A prefix of the name ends neither process.
        QTest::newRow("parte do nome") << "QuorvaneSupor" << false << false;
    }
    // Two of the user's processes whose names the kernel cuts to the same 15 letters.
    void finalizaProcesso()
    {
        QFETCH(QString, nome);
        QFETCH(bool, primeiroTermina);
        QFETCH(bool, segundoTermina);
        QTemporaryDir dir;
        QProcess primeiro, segundo;
        // "QuorvaneSuporte2" has 16 letters; the kernel's 15-letter process name is then the same
        // for both.
        const QList<QPair<QProcess*, QString>> processos{{&primeiro, kFerramenta},
                                                         {&segundo, kFerramenta + "2"}};
        for (const auto& [processo, arquivo] : processos) {
            const QString caminho = dir.filePath(arquivo);
            QVERIFY(QFile::copy(QStringLiteral(QV_MARKER_TOOL), caminho));
            QVERIFY(QFile::setPermissions(caminho, QFile::ReadOwner | QFile::ExeOwner));
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("QV_MARKER_SECONDS"), QStringLiteral("30"));
            processo->setProcessEnvironment(ambiente);
            processo->start(caminho, {});
            QVERIFY(processo->waitForStarted());
        }
        if (nome == QLatin1String("<primeiro>"))
            nome = dir.filePath(kFerramenta);
        // True only when some process was ended.
        QCOMPARE(FinalizaProcesso(nome), primeiroTermina || segundoTermina);
        // Waits up to 5 s for an expected end, and only 300 ms to show that the other is still
        // running.
        QCOMPARE(primeiro.waitForFinished(primeiroTermina ? 5000 : 300), primeiroTermina);
        QCOMPARE(segundo.waitForFinished(segundoTermina ? 5000 : 300), segundoTermina);
    }

    // Runs on an X display (tst_suporteremoto_x11): windows of other programs with the tool's four
    // titles are asked to close, even when the download then fails; another title is left alone.
    void fechaJanelasDoSuporte()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("only an X display lets one program close another's windows; tst_suporteremoto_x11 runs "
                  "this");
        QTemporaryDir dir;
        // The first four titles must close; the fifth differs in its bit count and must stay open.
        const QStringList titulos{"QuorvaneSuporte (32 bits)", "QuorvaneSuporte(32 bits)",
                                  "Q uorvaneSuporte (32 bits)", "Q uorvaneSuporte(32 bits)",
                                  "QuorvaneSuporte (64 bits)"};
        std::vector<std::unique_ptr<QProcess>> janelas;
        for (const QString& titulo : titulos) {
            janelas.push_back(std::make_unique<QProcess>());
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("QV_MARKER_WINDOW"), titulo);
            ambiente.insert(QStringLiteral("QV_MARKER_SECONDS"), QStringLiteral("30"));
            // Marker files are named 1 to 5, counted after push_back.
            ambiente.insert(QStringLiteral("QV_MARKER_FILE"), dir.filePath(QString::number(janelas.size())));
            janelas.back()->setProcessEnvironment(ambiente);
            janelas.back()->start(QStringLiteral(QV_MARKER_TOOL), {});
            // Each window is up before the next one starts, so all five exist when "Suporte" is
            // clicked.
            QTRY_VERIFY(conteudo(dir.filePath(QString::number(janelas.size()))).contains("window=up"));
        }
        // "/nenhum" is never served, so the download fails and the alert is answered; the windows
        // must close even so.
        configura(QStringLiteral("/nenhum/QuorvaneSuporte.zip"), sha256(m_pacoteBom));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        clicaSuporte();
        for (size_t i = 0; i < 4; ++i) {
            // Ended by itself: it may have ended during the progress window already.
            QTRY_VERIFY2(janelas[i]->state() == QProcess::NotRunning, qPrintable(titulos[int(i)]));
            // A normal exit shows that the window closed on request and was not killed.
            QCOMPARE(janelas[i]->exitStatus(), QProcess::NormalExit);
            QVERIFY(conteudo(dir.filePath(QString::number(i + 1))).contains("closed"));
        }
        // The fifth window is still running 300 ms later.
        QVERIFY(!janelas.back()->waitForFinished(300));
    }
};

// QTEST_MAIN makes the application object the platform check above depends on.
QTEST_MAIN(TestSuporteRemoto)
#include "tst_suporteremoto.moc"
