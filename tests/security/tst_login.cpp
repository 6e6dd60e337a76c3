/*
 * Exercises the login window TFLogin against real test databases. Each slot first points the
 * connection settings at a database through an AmbienteConexao, then builds the window. It shows
 * the window with mostra, which waits until preparado() reports the company list is filled, and
 * then types, clicks or waits before checking the result code, the widgets and the data modules.
 * ScriptedDialogs takes the place of alerts: it answers them in the order queued with answerAlerta
 * and records what was shown. m_banco is one up-to-date database made in initTestCase and shared
 * by the slots; slots needing a base-schema database or an unreachable server build their own
 * settings.
 */
#include "ApoioConexao.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "database/ModulosDados.h"
#include "platform/data/Query.h"
#include "security/ui/TFLogin.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {
// The exact alert text of a refused login. Tests compare it as the whole list of alert texts, so
// any extra alert fails them too.
const QString kRecusado = QStringLiteral("Senha ou Usuário incorreto, por favor tente novamente.");

// Types with real key events into the user and password edits. Nothing is cleared first, so
// callers rely on both edits being empty.
void digita(TFLogin& login, const QString& usuario, const QString& senha)
{
    QTest::keyClicks(login.EdtUsuario, usuario);
    QTest::keyClicks(login.EdtSenha, senha);
}

// Reads the recorded schema version straight from the named database, apart from the window's own
// connection, to show whether a schema update ran.
QString versaoBanco(const QString& banco)
{
    return consulta(banco, QStringLiteral("select versaobanco from configuracao")).toString();
}
} // namespace

// QTest runs each private slot in turn; a slot ending in _data feeds rows to the slot of the same
// name, which runs once per row.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_banco; // up to date, with a company

    // Shows the window and waits until it has filled its company list.
    static void mostra(TFLogin& login)
    {
        login.show();
        // The company list is filled only after show, so this polls with the event loop running;
        // without it the combo would be read empty.
        QTRY_VERIFY(login.preparado());
    }

private slots:
    // One up-to-date database serves every slot; each slot still builds its own AmbienteConexao,
    // so settings don't carry over.
    void initTestCase() { m_banco = std::make_unique<TestDatabase>(TestDatabase::Template::Current); }
    void cleanupTestCase() { m_banco.reset(); }

    void janela()
    {
        // Built before TFLogin, as in every slot here, so the window finds these settings when it
        // loads the company list.
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name()));
        TFLogin login;
        mostra(login);
        // The preselected company is the database named in the settings; the combo carries that
        // name under BancoRole.
        QCOMPARE(login.DBLookupComboBox1->currentData(ListaEmpresas::BancoRole).toString(), m_banco->name());
        QCOMPARE(login.EdtSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(login.BtnConfirmar->text(), QStringLiteral("&Confirmar"));
        QCOMPARE(login.BtnCancelar->text(), QStringLiteral("C&ancelar"));
        // No support callback is registered here, so the support button starts disabled (see
        // suporte).
        QVERIFY(!login.PngBitBtn1->isEnabled());
        // The 3000 ms timer drives the automatic login; it stays idle because no user and password
        // are remembered.
        QCOMPARE(login.Timer1->interval(), 3000);
        QVERIFY(!login.Timer1->isActive());

        // Enter moves on like Tab.
        login.EdtUsuario->setFocus();
        // Return in the user field moves focus to the password field instead of confirming.
        QTest::keyClick(login.EdtUsuario, Qt::Key_Return);
        QCOMPARE(login.focusWidget(), login.EdtSenha);
    }

    // "Suporte" calls what the forms registered; without it, the button is off.
    void suporte()
    {
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name()));
        int chamadas = 0;
        // The callback only counts calls. The scope guard unregisters it even when a check returns
        // early, so later slots see no callback.
        RegistraSuporteLogin([&chamadas] { ++chamadas; });
        const auto retira = qScopeGuard([] { RegistraSuporteLogin(nullptr); });
        TFLogin login;
        mostra(login);
        QVERIFY(login.PngBitBtn1->isEnabled());
        QTest::mouseClick(login.PngBitBtn1, Qt::LeftButton);
        QCOMPARE(chamadas, 1);
        // Calling support leaves the login window open.
        QVERIFY(login.isVisible());
        RegistraSuporteLogin(nullptr);
        // A new window that was never shown already has the button disabled once nothing is
        // registered.
        QVERIFY(!TFLogin().PngBitBtn1->isEnabled());
    }

    void entraComUsuarioCerto()
    {
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name()));
        ScriptedDialogs dialogos;
        TFLogin login;
        mostra(login);
        digita(login, QStringLiteral("admin"), QStringLiteral("admin"));
        QTest::mouseClick(login.BtnConfirmar, Qt::LeftButton);
        // mrOk and a hidden window mean the dialog was accepted.
        QCOMPARE(login.result(), int(TFLogin::mrOk));
        QVERIFY(!login.isVisible());
        // After login, DMConexao holds the logged employee's row.
        const Query& logado = DMConexao().QFuncionarioLogado();
        QVERIFY(logado.isActive());
        QCOMPARE(logado.fieldByName(QStringLiteral("nomefuncionario")).asString(),
                 QStringLiteral("ADMINISTRADOR"));
        QVERIFY(logado.fieldByName(QStringLiteral("codfuncionario")).asInteger() > 0);
        // The chosen company is active: its record is open, DBLogin is let go.
        QCOMPARE(DMConexao().DBPostgres().settings().database, m_banco->name());
        QVERIFY(DMConexao().TabEmitente().fieldByName(QStringLiteral("codemitente")).asInteger() > 0);
        QVERIFY(!DMListaBancos().DBLogin().isOpen());
    }

    // Every row must be refused. User and password are both compared case-sensitively, and empty
    // input is refused as well.
    void recusaCredenciaisErradas_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::newRow("senha errada") << QStringLiteral("admin") << QStringLiteral("errada");
        QTest::newRow("usuário desconhecido") << QStringLiteral("ninguem") << QStringLiteral("admin");
        QTest::newRow("usuário em outra caixa") << QStringLiteral("ADMIN") << QStringLiteral("admin");
        QTest::newRow("senha em outra caixa") << QStringLiteral("admin") << QStringLiteral("Admin");
        QTest::newRow("vazios") << QString() << QString();
    }

    void recusaCredenciaisErradas()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name()));
        ScriptedDialogs dialogos;
        TFLogin login;
        mostra(login);
        // One answer is queued, for the refusal alert.
        dialogos.answerAlerta(false);
        digita(login, usuario, senha);
        QTest::mouseClick(login.BtnConfirmar, Qt::LeftButton);
        QCOMPARE(dialogos.alertTexts(), QStringList{kRecusado});
        // The refusal is a press-Esc alert, not a question.
        QCOMPARE(dialogos.calls().first().tipo, TAPressioneESC);
        QVERIFY(login.isVisible());
        // Both edits are cleared and focus goes back to the user field; the retry below depends on
        // typing into empty edits.
        QVERIFY(login.EdtUsuario->text().isEmpty());
        QVERIFY(login.EdtSenha->text().isEmpty());
        QCOMPARE(login.focusWidget(), login.EdtUsuario);
        // A refused attempt loads no employee.
        QVERIFY(DMConexao().QFuncionarioLogado().isEmpty());

        // Retries are unlimited: the right credentials still get in.
        digita(login, QStringLiteral("admin"), QStringLiteral("admin"));
        QTest::mouseClick(login.BtnConfirmar, Qt::LeftButton);
        QCOMPARE(login.result(), int(TFLogin::mrOk));
    }

    // Wrong credentials never reach the schema update: a database at the base schema stays so.
    void credenciaisErradasNaoAtualizamOBanco()
    {
        // A separate database at the base schema, so a schema update would change its recorded
        // version.
        TestDatabase base(TestDatabase::Template::Base, QStringLiteral("login_base"));
        const QString antes = versaoBanco(base.name());
        AmbienteConexao ambiente(arquivoIniTeste(base.name()));
        ScriptedDialogs dialogos;
        TFLogin login;
        mostra(login);
        // The base database is the preselected company, so the login runs against it.
        QCOMPARE(DMListaBancos().QListaEmpresas().bancoAtual(), base.name());
        dialogos.answerAlerta(false);
        digita(login, QStringLiteral("admin"), QStringLiteral("senhaerrada"));
        QTest::mouseClick(login.BtnConfirmar, Qt::LeftButton);
        QCOMPARE(dialogos.alertTexts(), QStringList{kRecusado});
        QCOMPARE(versaoBanco(base.name()), antes);
        // to_regclass yields null for a missing table, so this checks that operacaoadm was not
        // created.
        QVERIFY(
            !consulta(base.name(), QStringLiteral("select to_regclass('operacaoadm') is not null")).toBool());
        // The company record is never opened.
        QVERIFY(!DMConexao().TabEmitente().isActive());
    }

    void entraSozinhoDepoisDeTresSegundos()
    {
        // The second argument adds remembered user and password lines to the settings.
        AmbienteConexao ambiente(
            arquivoIniTeste(m_banco->name(), QStringLiteral("usuario=admin\nsenha=admin")));
        ScriptedDialogs dialogos;
        TFLogin login;
        QElapsedTimer relogio;
        relogio.start();
        mostra(login);
        // The window exposes the remembered credentials it read as usuarioini and senhaini.
        QCOMPARE(login.usuarioini, QStringLiteral("admin"));
        QCOMPARE(login.senhaini, QStringLiteral("admin"));
        QVERIFY(login.Timer1->isActive());
        // Waits up to 8000 ms, well past the 3000 ms interval, for the automatic login.
        QTRY_COMPARE_WITH_TIMEOUT(login.result(), int(TFLogin::mrOk), 8000);
        // The clock started before show, so at least about 3 s (100 ms of slack) passed: the login
        // waited for the timer instead of entering at once.
        QVERIFY(relogio.elapsed() >= 2900);
        QVERIFY(!login.Timer1->isActive());
    }

    // Rows: only the user, only the password, or neither. Either alone is not enough for an
    // automatic login.
    void naoEntraSozinhoSemOsDois_data()
    {
        QTest::addColumn<QString>("lembrado");
        QTest::newRow("só usuário") << QStringLiteral("usuario=admin");
        QTest::newRow("só senha") << QStringLiteral("senha=admin");
        QTest::newRow("nenhum") << QString();
    }

    void naoEntraSozinhoSemOsDois()
    {
        QFETCH(QString, lembrado);
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name(), lembrado));
        TFLogin login;
        mostra(login);
        QVERIFY(!login.Timer1->isActive());
        // Waiting 100 ms with events running lets anything pending happen. Result 0 means the
        // dialog was neither accepted nor rejected.
        QTest::qWait(100);
        QCOMPARE(login.result(), 0);
        // Even with only the user remembered, the user edit stays empty.
        QVERIFY(login.EdtUsuario->text().isEmpty());
    }

    void senhaLembradaErradaAvisaUmaVez()
    {
        AmbienteConexao ambiente(
            arquivoIniTeste(m_banco->name(), QStringLiteral("usuario=admin\nsenha=velha")));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        TFLogin login;
        // Shortened before showing, since the timer is already running once mostra returns; this
        // avoids a 3 s wait.
        login.Timer1->setInterval(50);
        mostra(login);
        QTRY_COMPARE(dialogos.alertTexts(), QStringList{kRecusado});
        // 200 ms is four more intervals; still one alert shows the timer doesn't retry the
        // remembered password.
        QTest::qWait(200);
        QCOMPARE(dialogos.alertTexts().size(), 1);
        QVERIFY(!login.Timer1->isActive());
        QVERIFY(login.EdtUsuario->text().isEmpty());
        QVERIFY(login.EdtSenha->text().isEmpty());
        QVERIFY(login.isVisible());
    }

    void cancelar_data()
    {
        // The Cancel button and Esc on the user field must end the same way.
        QTest::addColumn<bool>("porEsc");
        QTest::newRow("botão") << false;
        QTest::newRow("Esc") << true;
    }

    void cancelar()
    {
        QFETCH(bool, porEsc);
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name()));
        TFLogin login;
        mostra(login);
        if (porEsc)
            QTest::keyClick(login.EdtUsuario, Qt::Key_Escape);
        else
            QTest::mouseClick(login.BtnCancelar, Qt::LeftButton);
        QCOMPARE(login.result(), int(TFLogin::mrCancel));
        // Cancelling loads no employee.
        QVERIFY(!DMConexao().QFuncionarioLogado().isActive());
    }

    // Nothing preselected: the login goes on with the server connection as it is, where no
    // employee table exists; the error is shown and the window waits.
    void bancoNaoListadoMostraOErro()
    {
        // A database that isn't in the company list, so the combo has no selection (index -1).
        AmbienteConexao ambiente(arquivoIniTeste(QStringLiteral("qvt_nao_listado")));
        ScriptedDialogs dialogos;
        TFLogin login;
        mostra(login);
        QCOMPARE(login.DBLookupComboBox1->currentIndex(), -1);
        dialogos.answerAlerta(false);
        digita(login, QStringLiteral("admin"), QStringLiteral("admin"));
        QTest::mouseClick(login.BtnConfirmar, Qt::LeftButton);
        // One alert, whose text names the missing employee table; the text is printed if it
        // doesn't.
        QCOMPARE(dialogos.alertTexts().size(), 1);
        QVERIFY2(dialogos.alertTexts().first().contains(QStringLiteral("funcionario")),
                 qPrintable(dialogos.alertTexts().first()));
        QVERIFY(login.isVisible());
        // Result 0 with the window still visible: the user may try again.
        QCOMPARE(login.result(), 0);
    }

    void semServidorTerminaCancelado()
    {
        // Port 1 makes the server connection fail.
        ConnectionSettings servidor = testServerSettings();
        servidor.port = 1;
        AmbienteConexao ambiente(arquivoIniTeste(m_banco->name(), {}, servidor));
        ScriptedDialogs dialogos;
        // Two alerts are expected, and both are answered no.
        dialogos.answerAlerta(false).answerAlerta(false);
        TFLogin login;
        // Shown without mostra, since preparado never comes true without a server.
        login.show();
        QTRY_COMPARE(login.result(), int(TFLogin::mrCancel));
        QVERIFY(!login.isVisible());
        // The first alert has an empty text; the second reports the failed connection.
        QCOMPARE(dialogos.alertTexts(),
                 (QStringList{QString(), QStringLiteral("Não foi possivel Conectar ao Banco de Dados.")}));
    }
};

// Creates the application object and runs every slot of TestLogin.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
