/*
 * Exercises how the program connects to a test PostgreSQL server: ConectarBanco reads an ini file
 * prepared by AmbienteConexao, opens the server session DBPostgres and fills the company list with
 * the databases on the server. SelecionaBanco, AtivarDB, AbrirTabelasPadrao and GravaOperacaoAdm
 * then work on one chosen database. The four databases made in initTestCase last the whole suite
 * and are picked out of the shared company list by name, while the later tests each build a
 * database that lasts only for that test. ScriptedDialogs answers the alerts the code raises, so
 * failures are checked by their texts and by the log.
 */
#include "ApoioConexao.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "database/schema/BaseSchema.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <memory>

namespace {
// Company name that the Current template carries, as both the company list and table emitente show
// it.
const QString kDemo = QStringLiteral("Quorvane Demonstração Comércio de Alimentos Ltda");
// Holds a single quote, to check that such a name reaches the list intact.
const QString kAspas = QStringLiteral("Comércio D'Oeste Ltda");
// Last alert of every failed connection in these tests.
const QString kFalhaConexao = QStringLiteral("Não foi possivel Conectar ao Banco de Dados.");
} // namespace

class TestConexaoBanco : public QObject
{
    Q_OBJECT

    // Current with a company, Base without one, an empty database without table emitente,
    // and a company whose name holds a quote.
    std::unique_ptr<TestDatabase> m_comEmpresa, m_semEmitente, m_semTabela, m_comAspas;

    // The rows of the company list that belong to this suite's databases, in list order.
    QList<EmpresaBanco> minhasEmpresas() const
    {
        // The server may hold other databases too, so only this suite's names are kept; the order
        // is the list's own.
        const QStringList meus{m_comEmpresa->name(), m_semEmitente->name(), m_semTabela->name(),
                               m_comAspas->name()};
        QList<EmpresaBanco> linhas;
        for (const EmpresaBanco& linha : DMListaBancos().QListaEmpresas().linhas()) {
            if (meus.contains(linha.banco))
                linhas.append(linha);
        }
        return linhas;
    }

private slots:
    void initTestCase()
    {
        m_comEmpresa =
            std::make_unique<TestDatabase>(TestDatabase::Template::Current, QStringLiteral("cb_a"));
        m_semEmitente = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("cb_b"));
        m_semTabela = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("cb_c"));
        m_comAspas = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("cb_d"));
        // cb_d starts from Base and gets the demo company, then its name is replaced through a
        // bound parameter, so the quote needs no escaping.
        Connection aspas(m_comAspas->settings());
        createDemoCompany(aspas);
        aspas.exec(QStringLiteral("update emitente set razaosocial = :r"), {{QStringLiteral("r"), kAspas}});
    }

    void cleanupTestCase()
    {
        // Ends the four databases explicitly, in the order they were made, once the last test has
        // run.
        m_comEmpresa.reset();
        m_semEmitente.reset();
        m_semTabela.reset();
        m_comAspas.reset();
    }

    void listaAsEmpresasDoServidor()
    {
        // The environment stays in place for the whole test, and the ini it gets names the company
        // database.
        AmbienteConexao ambiente(arquivoIniTeste(m_comEmpresa->name()));
        QVERIFY(ConectarBanco());

        // The Empty database has no table emitente and is left out of the list, while Base without
        // a company shows CADASTRAR EMITENTE in place of a name.
        const QList<EmpresaBanco> esperado{{kDemo, m_comEmpresa->name()},
                                           {QStringLiteral("CADASTRAR EMITENTE"), m_semEmitente->name()},
                                           {kAspas, m_comAspas->name()}};
        QCOMPARE(minhasEmpresas(), esperado);
        // The system databases, postgres and any template*, are never listed, whatever the letter
        // case.
        for (const EmpresaBanco& linha : DMListaBancos().QListaEmpresas().linhas())
            QVERIFY2(linha.banco.compare(QStringLiteral("postgres"), Qt::CaseInsensitive) != 0 &&
                         !linha.banco.startsWith(QStringLiteral("template"), Qt::CaseInsensitive),
                     qPrintable(linha.banco));
        // No session is left on a company database; DBPostgres is on the server, no database chosen.
        QVERIFY(!DMListaBancos().DBLogin().isOpen());
        QVERIFY(DMConexao().DBPostgres().isOpen());
        QVERIFY(DMConexao().DBPostgres().settings().database.isEmpty());
        // The session names itself through application_name, which the server shows in its
        // activity views.
        QCOMPARE(
            DMConexao().DBPostgres().scalar(QStringLiteral("select current_setting('application_name')")),
            QVariant(QStringLiteral("QuorvaneRetaguarda")));
    }

    void preselecionaOBancoDoIni_data()
    {
        // Short codes the test turns into the names made in initTestCase: A and D become databases
        // of this suite, and "A maiúsculo" becomes the upper-case form of A.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("listado");
        QTest::newRow("listado") << QStringLiteral("A") << true;
        QTest::newRow("nome com aspas") << QStringLiteral("D") << true;
        QTest::newRow("não listado") << QStringLiteral("qvt_nao_existe") << false;
        QTest::newRow("outra caixa") << QStringLiteral("A maiúsculo") << false;
    }

    void preselecionaOBancoDoIni()
    {
        QFETCH(QString, nome);
        QFETCH(bool, listado);
        if (nome == QLatin1String("A"))
            nome = m_comEmpresa->name();
        else if (nome == QLatin1String("D"))
            nome = m_comAspas->name();
        else if (nome == QLatin1String("A maiúsculo"))
            nome = m_comEmpresa->name().toUpper();
        // The ini names the database that should be preselected in the company list.
        AmbienteConexao ambiente(arquivoIniTeste(nome));
        QVERIFY(ConectarBanco());
        const ListaEmpresas& lista = DMListaBancos().QListaEmpresas();
        // The upper-case name is not preselected, so the ini name is matched with its case.
        QCOMPARE(lista.bancoAtual(), listado ? nome : QString());
        // linhaAtual is negative when no row is selected.
        QCOMPARE(lista.linhaAtual() >= 0, listado);
    }

    void semServidorAvisaDuasVezesEFalha_data()
    {
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("senha");
        // Two ways to fail: port 1, where nothing listens, and the right port with a wrong
        // password.
        const ConnectionSettings s = testServerSettings();
        QTest::newRow("ninguém escuta a porta") << 1 << s.password;
        QTest::newRow("senha do papel errada") << s.port << s.password + QStringLiteral("x");
    }

    void semServidorAvisaDuasVezesEFalha()
    {
        QFETCH(int, porta);
        QFETCH(QString, senha);
        ConnectionSettings servidor = testServerSettings();
        servidor.port = porta;
        servidor.password = senha;
        AmbienteConexao ambiente(arquivoIniTeste(m_comEmpresa->name(), {}, servidor));
        ScriptedDialogs dialogos;
        // Two alerts are queued and both answered false; the first comes with an empty text and
        // the second with the fixed failure message.
        dialogos.answerAlerta(false).answerAlerta(false);
        QVERIFY(!ConectarBanco());
        QCOMPARE(dialogos.alertTexts(), (QStringList{QString(), kFalhaConexao}));
        QCOMPARE(dialogos.calls().at(0).tipo, TAPressioneESC);
        QCOMPARE(dialogos.calls().at(1).tipo, TAPressioneESC);
        // A failed connection leaves the company list empty.
        QCOMPARE(DMListaBancos().QListaEmpresas().rowCount(), 0);
    }

    // No password in arquivo.ini and none in defaults.ini: nothing goes to the server; the
    // user and the log learn which file lacks which key.
    void semSenhaPadraoNaoConecta_data()
    {
        QTest::addColumn<QByteArray>("defaults"); // null: no defaults.ini
        QTest::newRow("sem defaults.ini") << QByteArray();
        QTest::newRow("sem a chave") << QByteArray("[ifood]\nclientid=x\n");
        // An empty senha fails like a missing one; this row also uses a capitalised section name
        // and CRLF line ends.
        QTest::newRow("chave vazia") << QByteArray("[DadosBanco]\r\nsenha=\r\n");
    }

    void semSenhaPadraoNaoConecta()
    {
        QFETCH(QByteArray, defaults);
        const ConnectionSettings s = testServerSettings();
        // This ini has host, name, login and port but no senha, so the password can only come from
        // defaults.ini.
        AmbienteConexao ambiente(QStringLiteral("[bd]\nhost=%1\nnome=%2\n[dadosbanco]\nlogin=%3\nporta=%4\n")
                                     .arg(s.host, m_comEmpresa->name(), s.user)
                                     .arg(s.port)
                                     .toUtf8());
        const QString arquivo = ambiente.pasta.filePath(QStringLiteral("defaults.ini"));
        // Removed first, so the row with null defaults runs with no defaults.ini at all.
        QFile::remove(arquivo);
        if (!defaults.isNull())
            ambiente.pasta.write(QStringLiteral("defaults.ini"), defaults);
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false).answerAlerta(false);
        QVERIFY(!ConectarBanco());
        const QStringList textos = dialogos.alertTexts();
        QCOMPARE(textos.size(), 2);
        // The first alert names the file, with native separators, and the missing key as
        // "[dadosbanco] senha".
        QVERIFY2(textos.at(0).contains(QDir::toNativeSeparators(arquivo)) &&
                     textos.at(0).contains(QStringLiteral("[dadosbanco] senha")),
                 qPrintable(textos.at(0)));
        QCOMPARE(textos.at(1), kFalhaConexao);
        // The same text goes to the log.
        QVERIFY2(ambiente.log().contains(textos.at(0)), qPrintable(ambiente.log()));
        // No server session was opened.
        QVERIFY(!DMConexao().DBPostgres().isOpen());
        QCOMPARE(DMListaBancos().QListaEmpresas().rowCount(), 0);
    }

    // [bd] sslmode goes to libpq as it is: the test server offers no TLS, so "require" is refused
    // by libpq itself, while "prefer" (also when absent) and "disable" connect without it.
    void sslmodeChegaAConexao_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<QString>("opcao"); // empty: the connection is refused
        QTest::newRow("ausente") << QString() << "sslmode=prefer";
        QTest::newRow("disable") << "sslmode=disable"
                                 << "sslmode=disable";
        QTest::newRow("prefer") << "sslmode=prefer"
                                << "sslmode=prefer";
        QTest::newRow("require") << "sslmode=require" << QString();
    }

    void sslmodeChegaAConexao()
    {
        QFETCH(QString, linha);
        QFETCH(QString, opcao);
        AmbienteConexao ambiente(arquivoIniTeste(m_comEmpresa->name(), linha));
        ScriptedDialogs dialogos;
        // An empty opcao marks the refused row: two alerts, and the log mentions SSL.
        if (opcao.isEmpty()) {
            dialogos.answerAlerta(false).answerAlerta(false);
            QVERIFY(!ConectarBanco());
            QCOMPARE(dialogos.alertTexts().last(), kFalhaConexao);
            QVERIFY2(ambiente.log().contains(QStringLiteral("SSL")), qPrintable(ambiente.log()));
            return;
        }
        QVERIFY(ConectarBanco());
        Connection& janelas = DMConexao().DBPostgres();
        // connectOptions is a ';'-separated list, so the option is looked for as a whole entry.
        QVERIFY2(janelas.database().connectOptions().split(QLatin1Char(';')).contains(opcao),
                 qPrintable(janelas.database().connectOptions()));
        // pg_stat_ssl shows whether this backend's own connection uses TLS; every accepted row
        // connected without it.
        QCOMPARE(janelas.scalar(QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")),
                 QVariant(false));
        QCOMPARE(minhasEmpresas().size(), 3); // the company list's sessions connected the same way
    }

    void sslmodeDesconhecidoNaoConecta()
    {
        // "exigir" is not an sslmode that libpq knows, so the connection is refused before
        // anything opens.
        AmbienteConexao ambiente(arquivoIniTeste(m_comEmpresa->name(), QStringLiteral("sslmode=exigir")));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false).answerAlerta(false);
        QVERIFY(!ConectarBanco());
        const QStringList textos = dialogos.alertTexts();
        QCOMPARE(textos.size(), 2);
        // The first alert names the ini key and quotes the bad value.
        QVERIFY2(textos.at(0).contains(QStringLiteral("[bd] sslmode")) &&
                     textos.at(0).contains(QStringLiteral("\"exigir\"")),
                 qPrintable(textos.at(0)));
        QCOMPARE(textos.at(1), kFalhaConexao);
        QVERIFY2(ambiente.log().contains(textos.at(0)), qPrintable(ambiente.log()));
        // The server session stays closed.
        QVERIFY(!DMConexao().DBPostgres().isOpen());
    }

    // A row that another program holds does not freeze the windows: their statement gives up
    // after the lock time-out with lock_not_available.
    void conexaoDasJanelasNaoEsperaLinhaPresa()
    {
        // A database of its own, so the row lock below touches nothing of the suite's.
        TestDatabase banco(TestDatabase::Template::Current, QStringLiteral("cb_presa"));
        AmbienteConexao ambiente(arquivoIniTeste(banco.name()));
        QVERIFY(ConectarBanco());
        // After SelecionaBanco the windows' session DBPostgres is on this database, since its
        // update below reaches table emitente.
        SelecionaBanco(banco.name());
        Connection& janelas = DMConexao().DBPostgres();
        const auto ajuste = [&janelas](const char* nome) {
            return janelas
                .scalar(QStringLiteral("select current_setting(:n)"), {{"n", QString::fromLatin1(nome)}})
                .toString();
        };
        // current_setting shows the session's limits: 10s to wait for a lock, 1min for any
        // statement.
        QCOMPARE(ajuste("lock_timeout"), QStringLiteral("10s"));
        QCOMPARE(ajuste("statement_timeout"), QStringLiteral("1min"));

        Connection outroPrograma(banco.settings());
        // The other connection's transaction, and the row lock it takes, stay open while the scope
        // lives.
        TransactionScope transacao(outroPrograma);
        outroPrograma.exec(QStringLiteral("select codemitente from emitente for update"));
        QElapsedTimer tempo;
        tempo.start();
        // The update must throw; reaching QFAIL means it waited and got the row.
        try {
            janelas.exec(QStringLiteral("update emitente set numero = '1'"));
            QFAIL("o update esperou pela linha e passou");
        } catch (const DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("55P03"));
            // The error is not a lost connection, so the same session still answers select 1
            // below.
            QVERIFY(!e.connectionLost());
        }
        // 40000 ms is well above the 10s lock time-out but below the statement limit of 1min, so a
        // pass means the lock time-out ended the wait.
        QVERIFY(tempo.elapsed() < 40000);
        QCOMPARE(janelas.scalar(QStringLiteral("select 1")).toInt(), 1);
    }

    // A database without a company: the registered company register is called; without one
    // the fact is logged and the login goes on.
    void ativarDBSemEmitente()
    {
        TestDatabase banco(TestDatabase::Template::Current, QStringLiteral("cb_ativar"));
        // Deleting every company row leaves AtivarDB with no company to load.
        Connection(banco.settings()).exec(QStringLiteral("delete from emitente"));
        AmbienteConexao ambiente(arquivoIniTeste(banco.name()));
        int chamadas = 0;
        // The callback is what AtivarDB calls when no company exists; it also checks that
        // TabEmitente is already open at that point.
        RegistraChamaEmitente([&] {
            ++chamadas;
            QVERIFY(DMConexao().TabEmitente().isActive());
        });
        QVERIFY(ConectarBanco());
        SelecionaBanco(banco.name());
        // Called once, with the settings queries open and nothing logged.
        AtivarDB();
        QCOMPARE(chamadas, 1);
        QVERIFY(DMConexao().QConfiguracao().isActive());
        QVERIFY(DMConexao().QConfiguracaoNFCe().isActive());
        QVERIFY(ambiente.log().isEmpty());

        // With the callback cleared, a second AtivarDB only logs the missing company.
        RegistraChamaEmitente(nullptr);
        AtivarDB();
        QCOMPARE(chamadas, 1);
        QVERIFY(ambiente.log().contains(QStringLiteral("não tem emitente cadastrado")));
    }

    void ativarDBSemTabelasSoRegistra()
    {
        TestDatabase banco(TestDatabase::Template::Empty, QStringLiteral("cb_vazio"));
        AmbienteConexao ambiente(arquivoIniTeste(banco.name()));
        bool chamado = false;
        // The flag shows whether the callback ran; on an Empty database AtivarDB must stop before
        // it.
        RegistraChamaEmitente([&] { chamado = true; });
        QVERIFY(ConectarBanco());
        SelecionaBanco(banco.name());
        AtivarDB(); // the update finds no configuracao, AbrirTabelasPadrao fails: logged only
        // Cleared before the checks, so a failing QVERIFY does not leave a callback that refers to
        // this test's locals.
        RegistraChamaEmitente(nullptr);
        QVERIFY(!chamado);
        QVERIFY(ambiente.log().contains(QStringLiteral("AtivarDB")));
    }

    void tabEmitenteColunas()
    {
        TestDatabase banco(TestDatabase::Template::Current, QStringLiteral("cb_emitente"));
        AmbienteConexao ambiente(arquivoIniTeste(banco.name()));
        QVERIFY(ConectarBanco());
        SelecionaBanco(banco.name());
        // TabEmitente is opened with cached updates, so edits stay in memory until applyUpdates.
        AbrirTabelasPadrao();
        Query& emitente = DMConexao().TabEmitente();
        QVERIFY(emitente.cachedUpdates());
        QCOMPARE(emitente.recordCount(), 1);
        QCOMPARE(emitente.fieldByName(QStringLiteral("razaosocial")).asString(), kDemo);
        QCOMPARE(emitente.fieldByName(QStringLiteral("codpais")).asInteger(), 1058);
        QCOMPARE(emitente.fieldByName(QStringLiteral("nomepais")).asString(), QStringLiteral("BRASIL"));
        QCOMPARE(emitente.fieldByName(QStringLiteral("iest")).asString(), QString());
        QCOMPARE(emitente.fieldByName(QStringLiteral("regimetrib")).asInteger(), 1);
        QCOMPARE(emitente.fieldByName(QStringLiteral("inscricaoestadualrg")).displayLabel(),
                 QStringLiteral("Insc. Est. / RG"));
        QCOMPARE(emitente.fieldByName(QStringLiteral("cpfresponsavel")).displayLabel(),
                 QStringLiteral("CPF Responsável"));
        // These columns are read-only in the query, while codcidade and codregime must be filled.
        for (const char* campo :
             {"nomeregime", "nomecidade", "uf", "codigomunicipio", "codpais", "regimetrib"})
            QVERIFY2(emitente.fieldByName(QString::fromLatin1(campo)).isReadOnly(), campo);
        QVERIFY(emitente.fieldByName(QStringLiteral("codcidade")).isRequired());
        QVERIFY(emitente.fieldByName(QStringLiteral("codregime")).isRequired());

        // Only the company's own columns are written back.
        emitente.edit();
        emitente.fieldByName(QStringLiteral("nomefantasia")).setValue(QStringLiteral("Outra Fantasia"));
        emitente.post();
        emitente.applyUpdates();
        QCOMPARE(consulta(banco.name(), QStringLiteral("select nomefantasia from emitente")).toString(),
                 QStringLiteral("Outra Fantasia"));

        // Any regime but the "Simples" ones is 3.
        consulta(banco.name(), QStringLiteral("update regimetributario set nomeregime = 'Lucro Presumido'"));
        // After refresh, regimetrib follows the new regime name: with "Lucro Presumido" it is 3.
        emitente.refresh();
        QCOMPARE(emitente.fieldByName(QStringLiteral("regimetrib")).asInteger(), 3);
    }

    void gravaOperacaoAdm()
    {
        TestDatabase banco(TestDatabase::Template::Current, QStringLiteral("cb_operacao"));
        AmbienteConexao ambiente(arquivoIniTeste(banco.name()));
        QVERIFY(ConectarBanco());
        SelecionaBanco(banco.name());
        // The quotes in the operation text must be stored as written; dataoperacao is filled by
        // the call or the table, so it is only checked as not null.
        GravaOperacaoAdm(QStringLiteral("TFTeste"), QStringLiteral("Excluir 'registro'"), 7);
        QCOMPARE(consulta(banco.name(), QStringLiteral("select formulario || '|' || tipooperacao || '|' || "
                                                       "codusuario || '|' || (dataoperacao is not null) "
                                                       "from operacaoadm"))
                     .toString(),
                 QStringLiteral("TFTeste|Excluir 'registro'|7|true"));
    }
};

QTEST_GUILESS_MAIN(TestConexaoBanco)
#include "tst_conexaobanco.moc"
