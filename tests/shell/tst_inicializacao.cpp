/*
 * Runs the program's start-up through ExecutaPrograma and checks the outcome of each path: a
 * second start, a lock folder that others may change, missing iFood credentials, a cancelled
 * login, an automatic login with a schema update, and a database with no company or a new one.
 * Each test writes its own arquivo.ini (and sometimes defaults.ini) into a TempAppDir. It steers
 * the run through the OpcoesInicializacao callbacks mensagemSimples and aoMostrarPrincipal.
 * ScriptedDialogs answers the alert dialogs in the order they were queued and records their texts,
 * and NextModal runs a script on the next modal dialog, optionally matched by object name. Both
 * must be set up before the dialog they handle appears.
 */
#include "ApoioConexao.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "TempAppDir.h"
#include "TestDatabase.h"
#include "base/ErrorLog.h"
#include "controls/TDBGridC.h"
#include "database/ModulosDados.h"
#include "database/schema/BaseSchema.h"
#include "forms/AcoesLista.h"
#include "platform/os/SingleInstance.h"
#include "security/ui/TFLogin.h"
#include "shell/Inicializacao.h"
#include "shell/TFPrincipal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {
// Points both the program folder and the one-instance lock folder at the test's own temporary
// directory, so tests never share a lock; manterDialogos is also set.
OpcoesInicializacao opcoesDeTeste(const TempAppDir& dir)
{
    OpcoesInicializacao o;
    o.pasta = dir.path();
    o.pastaInstancia = dir.path();
    o.manterDialogos = true;
    return o;
}

// Searches every descendant push button and returns the first whose text matches exactly,
// including the mnemonic marker (so "C&ancelar", not "Cancelar"), or nullptr when none does.
QPushButton* botao(QWidget& janela, const QString& texto)
{
    for (auto* b : janela.findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// The company record the suite's installer would leave, so the login goes straight on.
void comEmpresa(const TestDatabase& db)
{
    Connection c(db.settings());
    createDemoCompany(c);
}
} // namespace

class TestInicializacao : public QObject
{
    Q_OBJECT

private slots:
    // System locale names that name no language ("C", "POSIX", "C.UTF-8", empty) expect the
    // Brazilian locale; any real language, with or without a codeset or modifier, keeps the
    // system's.
    void brazilianLocaleOnlyWhereTheSystemHasNone_data()
    {
        QTest::addColumn<QString>("sistema");
        QTest::addColumn<bool>("brasil");
        QTest::newRow("C") << "C" << true;
        QTest::newRow("POSIX") << "POSIX" << true;
        QTest::newRow("C with a codeset") << "C.UTF-8" << true;
        QTest::newRow("none named") << "" << true;
        QTest::newRow("en_US") << "en_US" << false;
        QTest::newRow("en_US with a codeset") << "en_US.UTF-8" << false;
        QTest::newRow("pt_BR") << "pt_BR" << false;
        QTest::newRow("pt_PT") << "pt_PT" << false;
        QTest::newRow("de_DE with a modifier") << "de_DE@euro" << false;
    }

    void brazilianLocaleOnlyWhereTheSystemHasNone()
    {
        QFETCH(QString, sistema);
        QFETCH(bool, brasil);
        QCOMPARE(needsBrazilianLocale(sistema), brasil);
    }

    // Qt's own texts read Portuguese, and dates read as in Brazil unless the system has a locale.
    void qtTextsAndDatesArePortuguese()
    {
        // Keeps the default locale from before PreparaAplicacao and restores it right after
        // reading the new one into depois, so the change does not leak into other tests.
        const QLocale antes;
        PreparaAplicacao();
        const QLocale depois;
        QLocale::setDefault(antes);
        // "Cancelar" on a standard button and the Portuguese context-menu entries can only come
        // from the Qt translations PreparaAplicacao installed.
        QDialogButtonBox botoes(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(botoes.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancelar"));
        QLineEdit edicao;
        const std::unique_ptr<QMenu> menu(edicao.createStandardContextMenu());
        QStringList textos;
        for (const QAction* a : menu->actions())
            textos << a->text().section(QLatin1Char('\t'), 0, 0); // without the shortcut
        QVERIFY2(textos.contains(QStringLiteral("&Desfazer")) &&
                     textos.contains(QStringLiteral("Selecionar tudo")),
                 qPrintable(textos.join(QLatin1Char('|'))));
        // Follows the same rule as the program: with no system locale, the Brazilian short date
        // turns 13 December 2026 into "13/12/2026"; otherwise the default must remain the system
        // locale.
        if (needsBrazilianLocale(QLocale::system().name()))
            QCOMPARE(depois.toString(QDate(2026, 12, 13), QLocale::ShortFormat),
                     QStringLiteral("13/12/2026"));
        else
            QCOMPARE(depois.name(), QLocale::system().name());
    }

    void secondStartOnlyShowsTheMessage()
    {
        TempAppDir dir;
        // Holding the lock under the same name and folder that opcoesDeTeste gives the program
        // makes ExecutaPrograma see a running instance, show only its message and return 0.
        SingleInstance primeira(QStringLiteral("QuorvaneIntegracao"), dir.path());
        QVERIFY(primeira.tryAcquire());
        OpcoesInicializacao o = opcoesDeTeste(dir);
        QStringList mensagens;
        o.mensagemSimples = [&](const QString& m) { mensagens << m; };
        QCOMPARE(ExecutaPrograma(o), 0);
        QCOMPARE(mensagens, QStringList{QStringLiteral("O Quorvane Integração Já Estava Aberto")});
        // Nothing of the database was touched: no data module was even created.
        QVERIFY(!ModulosDadosCriados());
        QVERIFY(primeira.isHeld());
    }

    // A lock folder that others may change cannot keep a second start out: nothing starts.
    void lockFolderOthersControlStopsTheStart()
    {
        TempAppDir dir;
        const QString pasta = dir.filePath(QStringLiteral("trava"));
        QVERIFY(QDir().mkdir(pasta));
        // 0x7777 sets every read, write and execute flag for owner, user, group and others, so
        // other users may change the folder.
        QVERIFY(QFile::setPermissions(pasta, QFileDevice::Permissions(0x7777)));
        OpcoesInicializacao o = opcoesDeTeste(dir);
        o.pastaInstancia = pasta;
        bool mensagem = false;
        o.mensagemSimples = [&](const QString&) { mensagem = true; };
        ScriptedDialogs dialogos;
        // One answer is queued for the single alert, which must name the folder in native
        // separators.
        dialogos.answerAlerta(true);
        QVERIFY(ExecutaPrograma(o) != 0);
        QVERIFY(!mensagem);
        QCOMPARE(dialogos.alertTexts().size(), 1);
        QVERIFY2(dialogos.alertTexts().at(0).contains(QDir::toNativeSeparators(pasta)),
                 qPrintable(dialogos.alertTexts().at(0)));
        QVERIFY(!ModulosDadosCriados());
        // The program must refuse before creating its lock file in that folder.
        QVERIFY(!QFile::exists(pasta + QStringLiteral("/QuorvaneIntegracao.lock")));
    }

    // Without the iFood client credentials of defaults.ini the program runs with the
    // integration off: its start says which file lacks which key, and no button offers an
    // activation that iFood would refuse.
    void missingIfoodCredentialsKeepTheIntegrationOff()
    {
        TestDatabase db(TestDatabase::Template::Current);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"),
                  arquivoIniTeste(db.name(), QStringLiteral("usuario=admin\nsenha=admin")) +
                      "[ifood]\nalerta=0\n");
        // defaults.ini has a clientsecret but no clientid under [ifood] (CRLF line ends); the
        // start must name the file and the missing key.
        dir.write(QStringLiteral("defaults.ini"), "[dadosbanco]\r\nsenha=x\r\n[ifood]\r\nclientsecret=y\r\n");
        ScriptedDialogs dialogos;
        // Two answers: the credentials alert, then "Sim" to the close confirmation.
        dialogos.answerAlerta(true).answerAlerta(true);
        OpcoesInicializacao o = opcoesDeTeste(dir);
        bool botaoVisivel = true;
        bool comAlerta = true;
        o.aoMostrarPrincipal = [&](TFPrincipal& p) {
            comAlerta = p.alerta() != nullptr;
            // A 50 ms activation timer brings the integration's start forward, so the check does
            // not wait for the normal interval.
            p.tmAtivaApp.setInterval(50);
            auto* espera = new QTimer(&p);
            espera->start(50);
            QObject::connect(espera, &QTimer::timeout, &p, [&, espera] {
                // Polls every 50 ms until at least one dialog was handled, meaning the credentials
                // alert has been shown, before reading the button.
                if (dialogos.calls().isEmpty())
                    return;
                espera->stop();
                botaoVisivel = p.btnAtivarIfood->isVisible();
                // Closing asks for confirmation, which takes the second queued "true", so
                // ExecutaPrograma can return.
                p.close(); // "Sim"
            });
        };
        QCOMPARE(ExecutaPrograma(o), 0);
        QVERIFY(!botaoVisivel);
        QVERIFY(!comAlerta); // [ifood] alerta=0
        const QStringList textos = dialogos.alertTexts();
        QCOMPARE(textos.size(), 2);
        QVERIFY2(
            textos.at(0).contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("defaults.ini")))) &&
                textos.at(0).contains(QStringLiteral("[ifood] clientid")),
            qPrintable(textos.at(0)));
        QCOMPARE(textos.at(1), QStringLiteral("Você deseja fechar o Programa?"));
        // The credentials alert text must also appear in the error log file.
        QFile log(ErrorLog::instance().filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromLocal8Bit(log.readAll()).contains(textos.at(0)));
    }

    void cancelledLoginEndsWithoutMainWindow()
    {
        TestDatabase db(TestDatabase::Template::Current);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"), arquivoIniTeste(db.name()));
        ScriptedDialogs dialogos;
        OpcoesInicializacao o = opcoesDeTeste(dir);
        bool principal = false;
        o.aoMostrarPrincipal = [&](TFPrincipal&) { principal = true; };
        // Rejects the first modal dialog, the login; the run must end with 0, no main window and
        // no data module.
        NextModal<QDialog> login([](QDialog& janela) { janela.reject(); });
        QCOMPARE(ExecutaPrograma(o), 0);
        QVERIFY(login.ran());
        QVERIFY(!principal);
        QVERIFY(!ModulosDadosCriados());
    }

    // A fresh company database: the automatic login, the schema update and the main window
    // waiting for its activation; then the close confirmation, answered "Não" and "Sim".
    void autoLoginUpdatesAndShowsTheMainWindow()
    {
        // A base-template database plus a demo company, so the start has to update the schema (to
        // version 1501, checked below) but asks for no company.
        TestDatabase db(TestDatabase::Template::Base);
        comEmpresa(db);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"),
                  arquivoIniTeste(db.name(), QStringLiteral("usuario=admin\nsenha=admin")));
        ScriptedDialogs dialogos;
        // The first close confirmation is answered "Não" and the second "Sim", matching the two
        // p.close() calls below.
        dialogos.answerAlerta(false).answerAlerta(true);
        OpcoesInicializacao o = opcoesDeTeste(dir);
        QString titulo, status, motivo;
        bool botaoVisivel = false, abertaAposNao = false;
        int tentativas = 0;
        bool contato = false, comAlerta = false;
        o.aoMostrarPrincipal = [&](TFPrincipal& p) {
            p.tmAtivaApp.setInterval(50);
            titulo = p.windowTitle();
            comAlerta = p.alerta() != nullptr;
            contato = AcaoListaRegistrada(AcaoLista::Contato);
            // Waits for the integration's start to end (the worker reads the database first).
            auto* espera = new QTimer(&p);
            espera->start(50);
            QObject::connect(espera, &QTimer::timeout, &p, [&, espera] {
                // Waits until the activation button shows, giving up after 200 ticks of 50 ms
                // (about 10 s); botaoVisivel then records which case ended the wait.
                if (!p.btnAtivarIfood->isVisible() && ++tentativas < 200)
                    return;
                espera->stop();
                botaoVisivel = p.btnAtivarIfood->isVisible();
                status = p.lbStatus->text();
                motivo = p.lbMotivo->text();
                p.close(); // "Não": stays open
                abertaAposNao = p.isVisible();
                p.close(); // "Sim"
            });
        };
        QCOMPARE(ExecutaPrograma(o), 0);
        QCOMPARE(titulo, QStringLiteral("Integração - V: 11"));
        QVERIFY(comAlerta); // on unless arquivo.ini turns it off
        // The lists' "Contato" opens the suggestion window while the program runs.
        QVERIFY(contato);
        // The "Contato" action, registered while the main window ran, must be unregistered once
        // ExecutaPrograma returns.
        QVERIFY(!AcaoListaRegistrada(AcaoLista::Contato));
        QVERIFY(botaoVisivel);
        QCOMPARE(status, QStringLiteral("Loja fechada"));
        QCOMPARE(motivo, QStringLiteral("."));
        QVERIFY(abertaAposNao);
        QCOMPARE(dialogos.alertTexts(), QStringList(2, QStringLiteral("Você deseja fechar o Programa?")));

        Connection c(db.settings());
        QCOMPARE(c.scalar(QStringLiteral("select versaobanco from configuracao")).toString(),
                 QStringLiteral("1501"));
        // The run must leave exactly one form-settings row for admin's FPrincipal with
        // codigoultimaordenacao 0.
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from configuracaoformulario f join funcionario u "
                                         "on u.codfuncionario = f.codfuncionario where u.usuario = 'admin' "
                                         "and f.formulario = 'FPrincipal' and f.codigoultimaordenacao = 0"))
                     .toInt(),
                 1);
    }

    // A company database without a company: the company window comes up after the login, before
    // the main window; "C&ancelar" leaves the database without one, and the next login asks again.
    void aDatabaseWithoutCompanyAsksForIt()
    {
        TestDatabase db(TestDatabase::Template::Current);
        // Emptying emitente forces the company window after the login.
        Connection(db.settings()).exec(QStringLiteral("delete from emitente"));
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"),
                  arquivoIniTeste(db.name(), QStringLiteral("usuario=admin\nsenha=admin")));
        ScriptedDialogs dialogos;
        OpcoesInicializacao o = opcoesDeTeste(dir);
        bool antesDaPrincipal = false;
        bool principal = false;
        // Optional because the watch for a second company window can only be armed inside the
        // first window's script, after the first one was handled.
        std::optional<NextModal<QDialog>> outraVez; // a second company window, closed and noted
        NextModal<QDialog> emitente(QStringLiteral("FEmitente"), [&](QDialog& janela) {
            antesDaPrincipal = !principal;
            // Queued before the click, since cancelling raises the "Operação Cancelada Com
            // Sucesso!" alert at once.
            dialogos.answerAlerta(true); // "Operação Cancelada Com Sucesso!"
            botao(janela, QStringLiteral("C&ancelar"))->click();
            outraVez.emplace(QStringLiteral("FEmitente"), [](QDialog& outra) { outra.reject(); });
        });
        o.aoMostrarPrincipal = [&](TFPrincipal& p) {
            principal = true;
            dialogos.answerAlerta(true);
            // A zero-delay timer defers the close until the event loop runs again, after the
            // callback returns.
            QTimer::singleShot(0, &p, [&p] { p.close(); });
        };
        QCOMPARE(ExecutaPrograma(o), 0);
        QVERIFY(emitente.ran());
        // No second company window opens in this run; only a later login would ask again, and
        // emitente stays empty.
        QVERIFY(!outraVez->ran());
        QVERIFY(antesDaPrincipal);
        QVERIFY(principal);
        QCOMPARE(dialogos.alertTexts().first(), QStringLiteral("Operação Cancelada Com Sucesso!"));
        Connection c(db.settings());
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from emitente")).toInt(), 0);
    }

    // A new company database from the login to the main window: the company window asks for
    // the company, a tax regime is created from its search window and a city found by search.
    void aNewCompanyIsRegisteredAtTheFirstLogin()
    {
        TestDatabase db(TestDatabase::Template::Current);
        Connection banco(db.settings());
        // Without a company or any tax regime, the regime has to be created from its search window
        // before the company can be saved.
        banco.exec(QStringLiteral("delete from emitente; delete from regimetributario"));
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"),
                  arquivoIniTeste(db.name(), QStringLiteral("usuario=admin\nsenha=admin")));
        ScriptedDialogs dialogos;
        // Answers in order: the regime's save, the company's save, then "Sim" to the close
        // confirmation.
        dialogos
            .answerAlerta(true)  // the regime saved
            .answerAlerta(true)  // the company saved
            .answerAlerta(true); // "Você deseja fechar o Programa?"
        OpcoesInicializacao o = opcoesDeTeste(dir);
        QStringList passos;
        NextModal<QDialog> empresa(QStringLiteral("FEmitente"), [&](QDialog& emitente) {
            const std::pair<const char*, const char*> valores[] = {
                {"razaosocial", "Restaurante Bom Sabor Ltda"},
                {"nomefantasia", "Bom Sabor"},
                {"logradouro", "Rua das Flores"},
                {"numero", "10"},
                {"bairro", "Centro"},
                {"cep", "78000000"},
                {"telefone", "6533221100"},
                {"responsavel", "Ana"},
                {"cnpjcpf", "11.222.333/0001-81"},
            };
            for (const auto& [campo, valor] : valores)
                QTest::keyClicks(emitente.findChild<QLineEdit*>(QString::fromLatin1(campo)),
                                 QString::fromUtf8(valor));
            // Armed before the click that opens the search; inside it, the new-regime watch is
            // armed before F1, its window saves with F9, and the search then takes a choice with
            // F9.
            NextModal<QDialog> regimes(QStringLiteral("FPesquisaRegime_Tributario"), [&](QDialog& pesquisa) {
                NextModal<QDialog> regime(QStringLiteral("FCadastroRegime_Tributario"), [&](QDialog& janela) {
                    QTest::keyClicks(janela.findChild<QLineEdit*>(QStringLiteral("nomeregime")),
                                     QStringLiteral("Simples Nacional"));
                    QTest::keyClick(&janela, Qt::Key_F9);
                });
                QTest::keyClick(&pesquisa, Qt::Key_F1);
                passos << QStringLiteral("regime criado");
                QTest::keyClick(&pesquisa, Qt::Key_F9);
            });
            QTest::mouseClick(emitente.findChild<QPushButton*>(QStringLiteral("btnPesquisaRegimeTributario")),
                              Qt::LeftButton);
            NextModal<QDialog> cidades(QStringLiteral("FPesquisaCidade"), [&](QDialog& pesquisa) {
                auto* grade = pesquisa.findChild<TDBGridC*>(QStringLiteral("DGLista"));
                QHeaderView* titulos = grade->horizontalHeader();
                // Clicks the nomecidade column header, 5 px inside its section at half the
                // header's height, before typing the partial name "Lucas do Rio"; the final query
                // shows "Lucas do Rio Verde" was chosen.
                const int nome = grade->columnOf(QStringLiteral("nomecidade"));
                QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                                  QPoint(titulos->sectionViewportPosition(nome) + 5, titulos->height() / 2));
                QTest::keyClicks(pesquisa.findChild<QLineEdit*>(QStringLiteral("edtPesquisaSimples")),
                                 QStringLiteral("Lucas do Rio"));
                passos << QStringLiteral("cidade achada");
                QTest::keyClick(&pesquisa, Qt::Key_F9);
            });
            QTest::mouseClick(emitente.findChild<QPushButton*>(QStringLiteral("btnPesquisaCidade")),
                              Qt::LeftButton);
            QTest::mouseClick(botao(emitente, QStringLiteral("&Confirmar")), Qt::LeftButton);
        });
        o.aoMostrarPrincipal = [&](TFPrincipal& p) {
            passos << QStringLiteral("principal");
            QTimer::singleShot(0, &p, [&p] { p.close(); });
        };
        QCOMPARE(ExecutaPrograma(o), 0);
        // The step order proves the regime and the city were done inside the company window,
        // before the main window.
        QCOMPARE(passos, QStringList({"regime criado", "cidade achada", "principal"}));
        QCOMPARE(dialogos.alertTexts(),
                 QStringList({"Operação realizada com sucesso!", "Operação realizada com sucesso!",
                              "Você deseja fechar o Programa?"}));
        QCOMPARE(
            banco
                .scalar(QStringLiteral("select r.nomeregime || '/' || c.nomecidade || '/' || e.razaosocial"
                                       " from emitente e join regimetributario r using (codregime)"
                                       " join cidade c using (codcidade)"))
                .toString(),
            QStringLiteral("Simples Nacional/Lucas do Rio Verde/Restaurante Bom Sabor Ltda"));
        // Only the regime's insertion is in the history.
        QCOMPARE(banco
                     .scalar(QStringLiteral(
                         "select string_agg(modulo || ':' || tipoalteracao, ',') from historicoregistro"))
                     .toString(),
                 QStringLiteral("Regime_Tributário:Inserção"));
        // Ordered by code, the general rights follow the order the windows were used: regime
        // search, new regime, city search.
        QCOMPARE(banco
                     .scalar(QStringLiteral(
                         "select string_agg(modulo || ':' || campooperacao, ',' order by"
                         " codpermissaofuncionario) from permissaofuncionario where tipo = 'Geral'"
                         " and campooperacao in ('Novo', 'Pesquisar')"))
                     .toString(),
                 QStringLiteral("Regime_Tributário:Pesquisar,Regime_Tributário:Novo,Cidade:Pesquisar"));
    }
};

QTEST_MAIN(TestInicializacao)
#include "tst_inicializacao.moc"
