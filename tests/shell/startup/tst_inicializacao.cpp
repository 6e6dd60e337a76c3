/*
 * Runs the program's whole start-up through ExecutaPrograma, with options pointing at a temporary
 * folder. A second instance only shows a message. A cancelled login ends without a main window. An
 * automatic login against a base database updates its schema and opens the main window. The
 * callbacks in OpcoesInicializacao let the tests record messages and drive the main window while
 * ExecutaPrograma is still running. ScriptedDialogs answers the close confirmations in the order
 * they are queued.
 */
#include "ApoioConexao.h"
#include "ScriptedDialogs.h"
#include "TempAppDir.h"
#include "TestDatabase.h"
#include "database/ModulosDados.h"
#include "platform/os/SingleInstance.h"
#include "security/ui/TFLogin.h"
#include "shell/Inicializacao.h"
#include "shell/TFPrincipal.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// The program folder and the instance folder both point at the test's folder, which keeps the
// instance lock and the ini file apart from other runs.
OpcoesInicializacao opcoesDeTeste(const TempAppDir& dir)
{
    OpcoesInicializacao o;
    o.pasta = dir.path();
    o.pastaInstancia = dir.path();
    o.manterDialogos = true;
    return o;
}

// Answers whatever modal window is open `ms` from now by rejecting it.
void rejeitaModalEm(int ms)
{
    // If no modal window is open when the timer fires, nothing is rejected.
    QTimer::singleShot(ms, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QMetaObject::invokeMethod(modal, "reject");
    });
}
} // namespace

class TestInicializacao : public QObject
{
    Q_OBJECT

private slots:
    void secondStartOnlyShowsTheMessage()
    {
        TempAppDir dir;
        // The lock is taken first under the program's own name, so ExecutaPrograma finds itself
        // the second instance.
        SingleInstance primeira(QStringLiteral("QuorvaneIntegracao"), dir.path());
        QVERIFY(primeira.tryAcquire());
        OpcoesInicializacao o = opcoesDeTeste(dir);
        QStringList mensagens;
        o.mensagemSimples = [&](const QString& m) { mensagens << m; };
        // Refusing to start still returns 0.
        QCOMPARE(ExecutaPrograma(o), 0);
        QCOMPARE(mensagens, QStringList{QStringLiteral("O Quorvane Integração Já Estava Aberto")});
        // Nothing of the database was touched: no data module was even created.
        QVERIFY(!ModulosDadosCriados());
        // The program neither takes nor releases the first holder's lock.
        QVERIFY(primeira.isHeld());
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
        // The 300 ms give the login dialog time to open, and rejecting it counts as cancelling the
        // login.
        rejeitaModalEm(300);
        QCOMPARE(ExecutaPrograma(o), 0);
        QVERIFY(!principal);
        QVERIFY(!ModulosDadosCriados());
    }

    // A fresh company database: the automatic login, the schema update and the main window
    // waiting for its activation; then the close confirmation, answered "Não" and "Sim".
    void autoLoginUpdatesAndShowsTheMainWindow()
    {
        TestDatabase db(TestDatabase::Template::Base);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"),
                  arquivoIniTeste(db.name(), QStringLiteral("usuario=admin\nsenha=admin")));
        ScriptedDialogs dialogos;
        // The answers are used in order: the first close confirmation gets "Não" and the second
        // "Sim".
        dialogos.answerAlerta(false).answerAlerta(true);
        OpcoesInicializacao o = opcoesDeTeste(dir);
        QString titulo, status, motivo;
        bool botaoVisivel = false, abertaAposNao = false;
        int tentativas = 0;
        o.aoMostrarPrincipal = [&](TFPrincipal& p) {
            p.tmAtivaApp.setInterval(50);
            titulo = p.windowTitle();
            // Waits for the integration's start to end (the worker reads the database first).
            auto* espera = new QTimer(&p);
            espera->start(50);
            QObject::connect(espera, &QTimer::timeout, &p, [&, espera] {
                if (!p.btnAtivarIfood->isVisible() && ++tentativas < 200)
                    return;
                espera->stop();
                botaoVisivel = p.btnAtivarIfood->isVisible();
                status = p.lbStatus->text();
                motivo = p.lbMotivo->text();
                // The first close is refused by the scripted "Não", so the window must still be
                // visible.
                p.close(); // "Não": stays open
                abertaAposNao = p.isVisible();
                p.close(); // "Sim"
            });
        };
        QCOMPARE(ExecutaPrograma(o), 0);
        QCOMPARE(titulo, QStringLiteral("Integração - V: 11"));
        QVERIFY(botaoVisivel);
        QCOMPARE(status, QStringLiteral("Loja fechada"));
        QCOMPARE(motivo, QStringLiteral("."));
        QVERIFY(abertaAposNao);
        QCOMPARE(dialogos.alertTexts(), QStringList(2, QStringLiteral("Você deseja fechar o Programa?")));

        // After the program ends, the database must be at schema version 1500 and hold one form
        // setting for admin's FPrincipal, with an ordering of 0.
        Connection c(db.settings());
        QCOMPARE(c.scalar(QStringLiteral("select versaobanco from configuracao")).toString(),
                 QStringLiteral("1500"));
        QCOMPARE(c.scalar(QStringLiteral("select count(*) from configuracaoformulario f join funcionario u "
                                         "on u.codfuncionario = f.codfuncionario where u.usuario = 'admin' "
                                         "and f.formulario = 'FPrincipal' and f.codigoultimaordenacao = 0"))
                     .toInt(),
                 1);
    }
};

QTEST_MAIN(TestInicializacao)
#include "tst_inicializacao.moc"
