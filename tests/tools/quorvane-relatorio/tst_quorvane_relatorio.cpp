/*
 * Tests the stored-report printer run from a shell by starting a copy of the built program as a
 * child process and reading the PDF it writes with pdfText. initTestCase must run first: it seeds
 * a full report and a report with two filters on codigomunicipio into the session's database, then
 * copies the program into the session folder. Every test runs that copy through roda, which clears
 * the display variables. The output folder m_saidas is shared by all tests, so files from earlier
 * tests stay there. For that reason the failure tests compare directory listings taken before and
 * after a run instead of expecting an empty folder.
 */
#include "Gestures.h"
#include "NextModal.h"
#include "PdfText.h"
#include "SemeiaRelatorio.h"
#include "SessaoTeste.h"
#include "platform/data/Connection.h"
#include "reports/ImprimeLista.h"
#include "reports/ImprimeRelatorio.h"
#include "reports/ReportPreview.h"
#include "reports/TFFiltroRelatorio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
// Outcome of one run. status stays -1 and both texts stay empty when the process hangs or ends
// abnormally, so neither a check for 0 nor one for a positive status can pass on a crash.
struct Execucao
{
    int status = -1;
    QString saida;
    QString erro;
};

// The printing date and time in the title band: the only text that may differ between two prints.
QString semDataHora(QString texto)
{
    // Each date such as 14/12/2026 and each time such as 06:00:00 becomes "#", so two prints made
    // at different moments compare equal.
    static const QRegularExpression dataHora(QStringLiteral("\\d\\d/\\d\\d/\\d{4}|\\d\\d:\\d\\d:\\d\\d"));
    return texto.replace(dataHora, QStringLiteral("#"));
}

// An empty standard error counts as false, so every refusal must write some text, and only one
// line of it.
bool umaLinha(const QString& texto)
{
    const QString t = texto.trimmed();
    return !t.isEmpty() && !t.contains(QLatin1Char('\n'));
}
} // namespace

// The stored report printed from a shell: the same text as the window's print, and one line and
// no file for anything it cannot print.
class TestQuorvaneRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoRelatorios> m_base;
    // Valid only once initTestCase has created m_base.
    Connection& banco() { return m_base->banco(); }
    QTemporaryDir m_saidas;
    QString m_programa;
    int m_completo = 0;
    // Codes returned by SemeiaRelatorio. Tests pass them to the program as its first argument.
    int m_faixa = 0; // two filters on "Código IBGE": from and to

    // The program copied beside the session's arquivo.ini and defaults.ini, as a shop installs it;
    // run with no display and no platform chosen, as from cron.
    Execucao roda(const QStringList& argumentos)
    {
        // Removing these variables leaves the child no display to reach, so it must print without
        // a graphical session.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
            ambiente.remove(QString::fromLatin1(nome));
        QProcess p;
        p.setProcessEnvironment(ambiente);
        p.start(m_programa, argumentos);
        Execucao e;
        // The limit is 120000 ms, which is two minutes. A timeout or crash returns e as built,
        // with status -1.
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return e;
        e.status = p.exitCode();
        e.saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        e.erro = QString::fromLocal8Bit(p.readAllStandardError());
        return e;
    }

    QString saida(const QString& nome) const { return m_saidas.filePath(nome); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_saidas.isValid());
        m_base = std::make_unique<SessaoRelatorios>();
        // The full definition is used by most tests. The date, sums and company name it prints
        // come from the seeding helpers.
        m_completo = SemeiaRelatorio(banco(), RelatorioCompletoCidades());
        RelatorioSemeado faixa;
        faixa.nomerelatorio = QStringLiteral("Faixa de códigos");
        faixa.colunas = {
            {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("TStringField"), 0}};
        // Two filters on the same field, "Maior ou Igual" first and "Menor ou Igual" second. The
        // tests address them as [1] and [2] in that order.
        for (const QString& filtro : {QStringLiteral("Maior ou Igual"), QStringLiteral("Menor ou Igual")})
            faixa.filtros.append({QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE"), filtro,
                                  QStringLiteral("TIntegerField")});
        m_faixa = SemeiaRelatorio(banco(), faixa);

        const TempAppDir& pasta = m_base->sessao().ambiente().pasta;
        m_programa = pasta.filePath(QStringLiteral("quorvane-relatorio"));
        // The copy sits beside the session's ini files so the program reads them. QFile::copy does
        // not overwrite, so an existing file at that path fails this check.
        QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-relatorio"),
                            m_programa));
    }

    void cleanupTestCase() { m_base.reset(); }

    // Every feature of a definition, printed by the command and by the window: the same text.
    void imprimeOQueAJanelaImprime()
    {
        // No --filtro is given, so each filter keeps its stored default, just as the window does
        // when its filter dialog is confirmed unchanged.
        const Execucao e = roda({QString::number(m_completo), QStringLiteral("--saida"), saida("cron.pdf")});
        QCOMPARE(e.erro, QString());
        QCOMPARE(e.status, 0);
        const QString doComando = pdfText(saida("cron.pdf"));
        for (const QString& cidade : CidadesDoRelatorioCompleto())
            QVERIFY2(doComando.contains(cidade), qPrintable(cidade));
        QVERIFY(doComando.contains(SomaCodigoIbgeDoRelatorioCompleto()));
        QVERIFY(doComando.contains(SomaMilharesDoRelatorioCompleto()));
        QVERIFY(doComando.contains(RazaoSocialSemeada()));

        // The window's clock is fixed, but the command ran at the real time, so the two texts are
        // compared only after semDataHora.
        RelogioRelatorio() = [] { return QDateTime(QDate(2026, 12, 14), QTime(6, 0, 0)); };
        // The export goes to janela.pdf without a file dialog.
        ReportPreview::chooseFile() = [this](QWidget*) { return saida("janela.pdf"); };
        // Confirms the filter dialog without changes, so both prints use the same defaults.
        NextModal<TFFiltroRelatorio> filtros([](TFFiltroRelatorio& j) { clica(j.BtnConfirmar); });
        NextModal<ReportPreview> previa([](ReportPreview& v) {
            clica(v.BtnExportar);
            clica(v.BtnFechar);
        });
        ImprimeRelatorio(m_completo, *ListaDoModulo(QStringLiteral("Cidade")));
        QVERIFY(previa.ran());
        // After the date and time are masked, the whole text must match character for character.
        QCOMPARE(semDataHora(doComando), semDataHora(pdfText(saida("janela.pdf"))));
    }

    // --filtro replaces a filter's default ("UF" "Diferente" RO); the others keep theirs.
    void filtroDaLinhaDeComando()
    {
        // uf=MT changes only the value of the "Diferente" filter. RO's Porto Velho therefore
        // appears and MT cities such as Cuiabá and Sorriso drop out, while Santos is printed
        // either way.
        const Execucao e = roda({QString::number(m_completo), QStringLiteral("--saida"), saida("mt.pdf"),
                                 QStringLiteral("--filtro"), QStringLiteral("uf=MT")});
        QCOMPARE(e.status, 0);
        const QString texto = pdfText(saida("mt.pdf"));
        QVERIFY(texto.contains(QStringLiteral("Porto Velho")));
        QVERIFY(!texto.contains(QStringLiteral("Cuiabá")));
        QVERIFY(texto.contains(QStringLiteral("Santos")));
        QVERIFY(!texto.contains(QStringLiteral("Sorriso")));
    }

    // A yes-or-no column prints as the list shows it.
    void simNaoComoNaLista()
    {
        RelatorioSemeado r;
        r.nomerelatorio = QStringLiteral("Exterior");
        r.colunas = {
            {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("TStringField")},
            {QStringLiteral("exterior"), QStringLiteral("Exterior"), QStringLiteral("TBooleanField"), 1}};
        const int codigo = SemeiaRelatorio(banco(), r);
        // The fourth element of the column entry is passed as given. The check is that the boolean
        // prints as "Não" and never as "False".
        QCOMPARE(roda({QString::number(codigo), QStringLiteral("--saida"), saida("exterior.pdf")}).status, 0);
        const QString texto = pdfText(saida("exterior.pdf"));
        QVERIFY(texto.contains(QStringLiteral("Cuiabá")));
        QVERIFY(texto.contains(QStringLiteral("Não")));
        QVERIFY(!texto.contains(QStringLiteral("False")));
    }

    // Each filter of a from-to pair by its place, given in any order.
    void filtroPelaOrdem()
    {
        // [2] comes before [1], and the second field name is in upper case. This shows that
        // positions start at 1, that argument order does not matter and that field names match
        // without regard to case. The range keeps Cuiabá and excludes every other city checked.
        const Execucao e = roda({QString::number(m_faixa), QStringLiteral("--saida"), saida("faixa.pdf"),
                                 QStringLiteral("--filtro"), QStringLiteral("codigomunicipio[2]=5105000"),
                                 QStringLiteral("--filtro"), QStringLiteral("CODIGOMUNICIPIO[1]=5100000")});
        QCOMPARE(e.erro, QString());
        QCOMPARE(e.status, 0);
        const QString texto = pdfText(saida("faixa.pdf"));
        QVERIFY(texto.contains(QStringLiteral("Cuiabá")));
        for (const char* fora : {"Sinop", "Sorriso", "Santos", "Porto Velho"})
            QVERIFY2(!texto.contains(QString::fromUtf8(fora)), fora);
    }

    // Each row gives the arguments and a text that standard error must contain.
    void falhaSemArquivo_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("mensagem");
        const QString codigo = QString::number(m_completo);
        const QString pdf = saida("nao.pdf");
        const QStringList faixa = {QString::number(m_faixa), QStringLiteral("--saida"), pdf,
                                   QStringLiteral("--filtro")};
        // A pair must not collapse to one value: the field alone names both filters.
        QTest::newRow("campo com dois filtros")
            << faixa + QStringList{QStringLiteral("codigomunicipio=5100000")}
            << QStringLiteral("codigomunicipio[1] \"Maior ou Igual\", codigomunicipio[2] \"Menor ou Igual\"");
        // The message names codigomunicipio[2], the last valid position, when [3] is asked for.
        QTest::newRow("ordem além dos filtros") << faixa + QStringList{QStringLiteral("codigomunicipio[3]=1")}
                                                << QStringLiteral("codigomunicipio[2]");
        // [0] is refused as a malformed argument, and the message shows the expected form.
        QTest::newRow("ordem zero") << faixa + QStringList{QStringLiteral("codigomunicipio[0]=1")}
                                    << QStringLiteral("CAMPO[N]=VALOR");
        QTest::newRow("código inexistente")
            << QStringList{QStringLiteral("99999"), QStringLiteral("--saida"), pdf}
            << QStringLiteral("99999");
        QTest::newRow("sem --saida") << QStringList{codigo} << QStringLiteral("--saida");
        QTest::newRow("código que não é número")
            << QStringList{QStringLiteral("um"), QStringLiteral("--saida"), pdf} << QStringLiteral("um");
        QTest::newRow("campo sem filtro")
            << QStringList{codigo, QStringLiteral("--saida"), pdf, QStringLiteral("--filtro"),
                           QStringLiteral("regiao=Sul")}
            << QStringLiteral("regiao");
        QTest::newRow("número recusado")
            << QStringList{codigo, QStringLiteral("--saida"), pdf, QStringLiteral("--filtro"),
                           QStringLiteral("codigomunicipio=12a")}
            << QStringLiteral("12a");
        QTest::newRow("banco que não existe")
            << QStringList{codigo, QStringLiteral("--saida"), pdf, QStringLiteral("--banco"),
                           QStringLiteral("nenhum_banco_x")}
            << QStringLiteral("nenhum_banco_x");
        // The expected text is empty, which any error contains, so this row checks only the
        // status, the single line and the absence of a file.
        QTest::newRow("pasta que não existe")
            << QStringList{codigo, QStringLiteral("--saida"), saida("nada/r.pdf")} << QString();
    }

    // One line on standard error, a non-zero status, and no file at all (nor a temporary one).
    void falhaSemArquivo()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, mensagem);
        // Comparing listings also catches a temporary file left next to where the PDF would have
        // gone.
        const QStringList antes = QDir(m_saidas.path()).entryList(QDir::Files);
        const Execucao e = roda(argumentos);
        // Requiring a status above zero also rejects the -1 of a hung or crashed run.
        QVERIFY2(e.status > 0, qPrintable(e.erro));
        QVERIFY2(umaLinha(e.erro), qPrintable(e.erro));
        QVERIFY2(e.erro.contains(mensagem), qPrintable(e.erro));
        QCOMPARE(QDir(m_saidas.path()).entryList(QDir::Files), antes);
    }

    // A symbolic link at the --saida name, even one naming no file yet, is refused: one line, and
    // the link and what it names stay as they were.
    void saidaRecusaLink_data()
    {
        QTest::addColumn<bool>("alvoExiste");
        QTest::newRow("link para um arquivo") << true;
        QTest::newRow("link pendente") << false;
    }
    void saidaRecusaLink()
    {
        QFETCH(bool, alvoExiste);
        // The target lives in a separate directory, so it never shows up in the output folder's
        // listing.
        QTemporaryDir outra;
        const QString alvo = outra.filePath(QStringLiteral("alheio.txt"));
        if (alvoExiste) {
            QFile f(alvo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("de outro usuário\n");
        }
        const QString link = saida(alvoExiste ? "link.pdf" : "pendente.pdf");
        QVERIFY(QFile::link(alvo, link));
        // Hidden and System entries are listed so that a dangling link and any hidden temporary
        // file are counted.
        const QStringList antes =
            QDir(m_saidas.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const Execucao e = roda({QString::number(m_completo), QStringLiteral("--saida"), link});
        // Status 2, one line and the words "link simbólico": the link must be refused, not
        // followed or replaced.
        QCOMPARE(e.status, 2);
        QVERIFY2(umaLinha(e.erro) && e.erro.contains(QStringLiteral("link simbólico")), qPrintable(e.erro));
        QCOMPARE(QFileInfo(link).symLinkTarget(), alvo);
        QCOMPARE(QDir(m_saidas.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), antes);
        QFile f(alvo);
        QCOMPARE(f.exists(), alvoExiste);
        if (alvoExiste) {
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("de outro usuário\n"));
        }
        // The link is removed so later tests' listings do not include it.
        QVERIFY(QFile::remove(link));
    }

    // An existing file is replaced whole, by a file written beside it: nothing else is left.
    void saidaSubstituiArquivo()
    {
        const QString pdf = saida("substituido.pdf");
        QFile velho(pdf);
        QVERIFY(velho.open(QIODevice::WriteOnly));
        velho.write("antigo");
        velho.close();
        const QStringList antes =
            QDir(m_saidas.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        QCOMPARE(roda({QString::number(m_completo), QStringLiteral("--saida"), pdf}).status, 0);
        QVERIFY(pdfText(pdf).contains(RazaoSocialSemeada()));
        // The listing is unchanged: the same name now holds the new PDF and no temporary sibling
        // is left.
        QCOMPARE(QDir(m_saidas.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), antes);
    }

    // Reports of a module without a list of its own, or one that needs its window's values.
    void moduloSemListaImprimivel_data()
    {
        QTest::addColumn<QString>("modulo");
        QTest::newRow("desconhecido") << QStringLiteral("Estoque");
        // One row names a module with no list and one a module whose list needs window values.
        // Each must be refused with the module's name in the message.
        QTest::newRow("com parâmetro") << QStringLiteral("Ordenacao");
    }

    void moduloSemListaImprimivel()
    {
        QFETCH(QString, modulo);
        RelatorioSemeado r;
        r.nomerelatorio = QStringLiteral("Outro");
        r.modulo = modulo;
        r.colunas = {
            {QStringLiteral("codordenacao"), QStringLiteral("Código"), QStringLiteral("TIntegerField")}};
        const int codigo = SemeiaRelatorio(banco(), r);
        const Execucao e = roda({QString::number(codigo), QStringLiteral("--saida"), saida("modulo.pdf")});
        QVERIFY(e.status > 0);
        QVERIFY2(umaLinha(e.erro) && e.erro.contains(modulo), qPrintable(e.erro));
        QVERIFY(!QFile::exists(saida("modulo.pdf")));
    }

    // The command never updates a schema: a database behind this program's version is refused.
    void bancoEmOutraVersao()
    {
        // The real version is saved and '1' is written, so the database is behind the program.
        const QVariant versao =
            banco().scalar(QStringLiteral("select versaobanco from configuracao limit 1"));
        banco().exec(QStringLiteral("update configuracao set versaobanco = '1'"));
        const Execucao e =
            roda({QString::number(m_completo), QStringLiteral("--saida"), saida("versao.pdf")});
        // The version is restored before any check, so a failing QVERIFY cannot leave the database
        // altered for later tests.
        banco().exec(QStringLiteral("update configuracao set versaobanco = :v"),
                     {{QStringLiteral("v"), versao}});
        QVERIFY(e.status > 0);
        QVERIFY2(umaLinha(e.erro) && e.erro.contains(QStringLiteral("versão")), qPrintable(e.erro));
        QVERIFY(!QFile::exists(saida("versao.pdf")));
    }
};

QTEST_MAIN(TestQuorvaneRelatorio)
#include "tst_quorvane_relatorio.moc"
