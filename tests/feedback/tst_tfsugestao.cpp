/*
 * Drives the feedback window TFSugestao through its modal exec() the way a user would, using
 * NextModal callbacks that run while the window is up, and checks what reaches a local SmtpsPeer
 * or the session's error log. Each sending test rewrites the session's arquivo.ini so its [email]
 * section points at a peer started in a chosen mode. The window is opened directly with
 * TFSugestao::Abre, from the help menu of TFPrincipal, or from a city list's Contato button.
 * initTestCase must run first: it logs in, fixes the version the mail body reports, reads the
 * company name and CNPJ the window shows, and shortens TFSugestao::prazoEnvioMs so the timeout
 * cases end quickly.
 */
#include "Gestures.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "SmtpsPeer.h"
#include "TestCertificate.h"
#include "controls/TDBGridC.h"
#include "database/ArquivoIni.h"
#include "feedback/TFSugestao.h"
#include "forms/AcoesLista.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "shell/TFPrincipal.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Compared whole against the alerts ScriptedDialogs records, so any change in the window's wording
// fails aFailedSendSaysSoAndKeepsTheText.
const QString kFalha = QStringLiteral("Não foi possível enviar a mensagem. Tente novamente mais tarde.");
// Expected as the only alert when a required field is left out; the phone is not among the fields
// it names.
const QString kFaltaCampo =
    QStringLiteral("Favor preencher o campo Nome, Tipo Mensagem e o campo Sugestão para efetuar o envio!");
// Given to TFSugestao in initTestCase; every wait for a send below allows this plus 3000 ms, so a
// send that gives up at its deadline still fits inside the wait.
constexpr int kPrazoMs = 2000;
// The shop's own mail server takes the shop's own login.
const QString kUsuarioLoja = QStringLiteral("loja@loja.example");
// Written into [email] by apontaPara; the peer reports the AUTH it received, which must match
// these, and the failure test checks the password never appears in the log.
const QString kSenhaLoja = QStringLiteral("s3nh4-da-loja");

// Overrides iniciar, ativar and encerrar with empty bodies, so the TFPrincipal built in the
// help-menu test starts nothing through them.
class IntegracaoParada : public IntegracaoIfood
{
public:
    void iniciar() override {}
    void ativar() override {}
    void encerrar() override {}
};

// What a user types, field by field, moving on with Tab (which must reach the next field);
// `tipo` is how many times the arrow goes down in "Tipo Mensagem:" (0: nothing chosen).
void preenche(TFSugestao& j, const QString& nome, const QString& telefone, int tipo, const QString& mensagem)
{
    // The window must be active first, or focus and the key clicks below do not land in its
    // fields.
    ativa(j);
    const auto proximo = [](QWidget* campo) {
        // Checks focus before each Tab, so a broken tab order fails here instead of text silently
        // going into the wrong field.
        QCOMPARE(QApplication::focusWidget(), campo);
        QTest::keyClick(campo, Qt::Key_Tab);
    };
    digita(j.Edit1, nome);
    proximo(j.Edit1);
    digita(j.Edit5, telefone);
    proximo(j.Edit5);
    // Each Down moves one item from no selection: tipo 1 ends on "Sugestão", 2 on "Reclamação", 0
    // leaves index -1.
    for (int i = 0; i < tipo; ++i)
        QTest::keyClick(j.ComboBox1, Qt::Key_Down);
    proximo(j.ComboBox1);
    // A newline is typed as Return between lines: "a\nb" becomes "a", Return, "b", as the tests'
    // two-line message is entered.
    const QStringList linhas = mensagem.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        if (i > 0)
            QTest::keyClick(j.MSugestao, Qt::Key_Return);
        digita(j.MSugestao, linhas[i]);
    }
    proximo(j.MSugestao);
    // Tab from the message must reach the send button BitBtn1, completing the expected tab order.
    QCOMPARE(QApplication::focusWidget(), j.BitBtn1);
}

// Name, phone, chosen type and message in field order, to compare what the window keeps after a
// send or a failure.
QStringList textos(const TFSugestao& j)
{
    return {j.Edit1->text(), j.Edit5->text(), j.ComboBox1->currentText(), j.MSugestao->toPlainText()};
}
} // namespace

class TestTFSugestao : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    TestCertificate m_certificado;
    // Declared after m_certificado so it is initialised after it; members are built in declaration
    // order, and moving these above would read files of an unbuilt certificate.
    const QString m_cert = m_certificado.certFile(), m_chave = m_certificado.keyFile();
    // Read once from emitente; the window shows them read-only and the mail subject carries both.
    QString m_razao, m_cnpj;

    // arquivo.ini of the session, with [email] pointing at the peer.
    void apontaPara(const SmtpsPeer& peer, const QString& host, bool comCafile)
    {
        // The file is rewritten whole on each call, so one test's [email] settings never carry
        // over to the next.
        QByteArray ini = arquivoIniTeste(m_sessao->banco());
        ini += QStringLiteral("[email]\nhost=%1\nporta=%2\nusuario=%3\nsenha=%4\n")
                   .arg(host)
                   .arg(peer.port())
                   .arg(kUsuarioLoja, kSenhaLoja)
                   .toUtf8();
        // Leaving cafile out is how the "TLS recusado" row gets a certificate failure against the
        // same peer.
        if (comCafile)
            ini += "cafile=" + m_cert.toUtf8() + "\n";
        m_sessao->ambiente().pasta.write(QStringLiteral("arquivo.ini"), ini);
    }
    // Resolves a key of [email] the way ArquivoIni does for this session's folder, so expected
    // sender and recipients follow those defaults instead of being repeated in the test.
    QString padrao(const char* chave)
    {
        return ArquivoIni::padrao(m_sessao->ambiente().pasta.path(), QStringLiteral("email"),
                                  QString::fromLatin1(chave));
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // One known dadospaf row makes the body's "Versao PDV:" value predictable.
        consulta(m_sessao->banco(),
                 QStringLiteral("delete from dadospaf; insert into dadospaf (versao) values ('5.4.3')"));
        m_razao = consulta(m_sessao->banco(), QStringLiteral("select razaosocial from emitente")).toString();
        m_cnpj = consulta(m_sessao->banco(), QStringLiteral("select cnpjcpf from emitente")).toString();
        // Empty values would let the shown-field and subject comparisons pass without proving
        // anything.
        QVERIFY(!m_razao.isEmpty() && !m_cnpj.isEmpty());
        // A certificate that failed to build stops the run here rather than as unclear TLS errors
        // in each test.
        QVERIFY2(m_certificado.error().isEmpty(), qPrintable(m_certificado.error()));
        // Static, so it must be set before any window is opened.
        TFSugestao::prazoEnvioMs = kPrazoMs;
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void theWindowAsItOpens()
    {
        NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
            QCOMPARE(j.windowTitle(), QStringLiteral("Fale Conosco "));
            QVERIFY(j.windowFlags() & Qt::Tool);
            QCOMPARE(j.size(), QSize(543, 364));
            QVERIFY(j.Label1->text().startsWith(
                QStringLiteral("Envie-nos uma mensagem para que a sua experiência")));
            QCOMPARE(j.Edit2->text(), m_razao);
            QCOMPARE(j.Edit3->text(), m_cnpj);
            QVERIFY(j.Edit2->isReadOnly() && j.Edit3->isReadOnly());
            // -1 means no type is preselected, which tipo 0 in the missing-field test relies on.
            QCOMPARE(j.ComboBox1->currentIndex(), -1);
            QCOMPARE(j.ComboBox1->count(), 2);
            QCOMPARE(j.ComboBox1->itemText(0), QStringLiteral("Sugestão"));
            QCOMPARE(j.ComboBox1->itemText(1), QStringLiteral("Reclamação"));
            ativa(j);
            // Typing 30 characters leaves 24: the name field caps its length.
            digita(j.Edit1, QString(30, QLatin1Char('n')));
            QCOMPARE(j.Edit1->text(), QString(24, QLatin1Char('n')));
            QTest::keyClick(&j, Qt::Key_Escape);
        });
        TFSugestao::Abre();
        // False here means the window never became the active modal, so the checks inside never
        // ran.
        QVERIFY(sugestao.ran());
    }

    void aMissingFieldStopsTheSend_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("nome") << QString() << 1 << QStringLiteral("texto");
        QTest::newRow("tipo") << QStringLiteral("Ana") << 0 << QStringLiteral("texto");
        QTest::newRow("mensagem") << QStringLiteral("Ana") << 2 << QString();
    }

    // Nothing is sent, so no server is needed: the settings name one that does not exist.
    void aMissingFieldStopsTheSend()
    {
        QFETCH(QString, nome);
        QFETCH(int, tipo);
        QFETCH(QString, mensagem);
        // Records each alert's text and answers it, so no real dialog blocks the test.
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
            preenche(j, nome, QString(), tipo, mensagem);
            // Alt+E presses the button as a click does, a moment later.
            QTest::keyClick(&j, Qt::Key_E, Qt::AltModifier);
            // QTRY because the shortcut's click arrives later; exactly one alert, with the
            // missing-field text.
            QTRY_COMPARE(dialogos.alertTexts(), QStringList{kFaltaCampo});
            // The send never started: not sending and the button keeps its label.
            QVERIFY(!j.enviando());
            QCOMPARE(j.BitBtn1->text(), QStringLiteral("&Enviar"));
            QTest::keyClick(&j, Qt::Key_Escape);
        });
        TFSugestao::Abre();
        QVERIFY(sugestao.ran());
    }

    // "Ajuda" → "Fale Conosco": the mail as the maker's mailbox receives it; "Sim" to another
    // message empties only the message.
    void aSuggestionFromTheHelpMenuArrivesWhole()
    {
        // Accept mode takes the mail, so this is the successful path.
        SmtpsPeer peer(SmtpsPeer::Mode::Accept, m_cert, m_chave);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        apontaPara(peer, QStringLiteral("localhost"), true);
        IntegracaoParada integracao;
        TFPrincipal principal(&integracao);
        // Found by object name; the checks below pin the menu to a single "Fale Conosco" entry.
        QMenu* ajuda = principal.menuBar()->findChild<QMenu*>(QStringLiteral("mnAjuda"));
        QVERIFY(ajuda);
        QCOMPARE(ajuda->title(), QStringLiteral("&Ajuda"));
        QCOMPARE(ajuda->actions().size(), 1);
        QCOMPARE(ajuda->actions().first()->text(), QStringLiteral("&Fale Conosco"));

        QStringList pergunta;
        NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
            preenche(j, QStringLiteral("José Antônio"), QStringLiteral("(65) 99999-0000"), 2,
                     QStringLiteral("Ótima integração,\nmas a ação demora"));
            QTest::keyClick(&j, Qt::Key_E, Qt::AltModifier);
            // The button goes disabled and relabelled as soon as sending starts; the second Alt+E
            // must not start another send, which the single message counted below confirms.
            QTRY_VERIFY(j.enviando());
            QVERIFY(!j.BitBtn1->isEnabled());
            QCOMPARE(j.BitBtn1->text(), QStringLiteral("Enviando..."));
            QTest::keyClick(&j, Qt::Key_E, Qt::AltModifier); // no second send
            // After a successful send the window asks whether to send another; the first button is
            // "Sim", and title, text and button labels are recorded for the check after the window
            // closes.
            NextModal<QMessageBox> outra([&](QMessageBox& m) {
                pergunta << m.windowTitle() << m.text();
                for (QAbstractButton* b : m.buttons())
                    pergunta << b->text();
                clica(m.buttons().first());
            });
            QTRY_VERIFY_WITH_TIMEOUT(outra.ran(), kPrazoMs + 3000);
            // "Sim" keeps name, phone and type and clears only the message, putting focus back on
            // it.
            QCOMPARE(textos(j), (QStringList{"José Antônio", "(65) 99999-0000", "Reclamação", ""}));
            QCOMPARE(j.focusWidget(), j.MSugestao);
            QVERIFY(j.BitBtn1->isEnabled());
            QTest::keyClick(&j, Qt::Key_Escape);
        });
        ajuda->actions().first()->trigger();
        QVERIFY(sugestao.ran());
        QCOMPARE(pergunta, (QStringList{"Confirmar ", "Você deseja enviar outra mensagem?", "Sim", "Não"}));

        QCOMPARE(peer.events(QStringLiteral("message")).size(), 1);
        const QJsonObject m = peer.events(QStringLiteral("message")).first();
        QCOMPARE(m.value("subject").toString(),
                 QStringLiteral("MSG: Reclamação %1 CNPJ: %2 NOME: José Antônio").arg(m_razao, m_cnpj));
        // Message lines are joined with CRLF, followed by two spaces, the version data, then the
        // phone on its own line.
        QCOMPARE(m.value("body").toString(), QStringLiteral("Ótima integração,\r\nmas a ação demora  Versao "
                                                            "Quorvane:11 Versao PDV:5.4.3\r\nTelefone: (65) "
                                                            "99999-0000"));
        // The sender's name is its address, as the mailbox is named.
        QCOMPARE(m.value("from").toString(), QStringLiteral("\"%1\" <%1>").arg(padrao("remetente")));
        QCOMPARE(m.value("to").toString(), padrao("para"));
        // Compared as lists because the setting separates copies with "," while the mail header
        // uses ", ".
        QCOMPARE(m.value("cc").toString().split(QStringLiteral(", ")),
                 padrao("copia").split(QLatin1Char(',')));
        QCOMPARE(m.value("recipients").toArray().size(), 4);
        // value(0) gives an empty object if no AUTH was seen, so the checks fail instead of
        // crashing.
        const QJsonObject login = peer.events(QStringLiteral("auth")).value(0);
        QCOMPARE(login.value("user").toString(), kUsuarioLoja);
        QCOMPARE(login.value("password").toString(), kSenhaLoja);
    }

    // One row per way a send fails; motivo is text the log must contain for that failure.
    void aFailedSendSaysSoAndKeepsTheText_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<bool>("comCafile");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("TLS recusado") << int(SmtpsPeer::Mode::Accept) << false << "certificate";
        QTest::newRow("login recusado") << int(SmtpsPeer::Mode::RefuseLogin) << true << "Login denied";
        QTest::newRow("servidor mudo") << int(SmtpsPeer::Mode::Silent) << true << "Timeout";
    }

    void aFailedSendSaysSoAndKeepsTheText()
    {
        QFETCH(int, modo);
        QFETCH(bool, comCafile);
        QFETCH(QString, motivo);
        SmtpsPeer peer(SmtpsPeer::Mode(modo), m_cert, m_chave);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        apontaPara(peer, QStringLiteral("127.0.0.1"), comCafile);
        // Only entries added after this point are compared, since the session's log is shared by
        // all tests.
        const int entradas = m_sessao->ambiente().entradasDoLog().size();
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
            preenche(j, QStringLiteral("Ana"), QString(), 1, QStringLiteral("Não chegou"));
            // Rejects the "another message?" question if it shows; on failure it must not show at
            // all.
            NextModal<QMessageBox> pergunta([](QMessageBox& m) { m.reject(); });
            clica(j.BitBtn1);
            // Within the deadline, whatever the server does.
            QTRY_VERIFY_WITH_TIMEOUT(!j.enviando(), kPrazoMs + 3000);
            QVERIFY(!pergunta.ran());
            // The typed text is kept, so the user can try again without retyping.
            QCOMPARE(textos(j), (QStringList{"Ana", "", "Sugestão", "Não chegou"}));
            QTest::keyClick(&j, Qt::Key_Escape);
        });
        TFSugestao::Abre();
        QVERIFY(sugestao.ran());
        QCOMPARE(dialogos.alertTexts(), QStringList{kFalha});
        // Exactly one new log entry, naming the click handler.
        QCOMPARE(m_sessao->ambiente().entradasDoLog().mid(entradas), QStringList{"TFSugestao:BitBtn1Click"});
        const QString log = m_sessao->ambiente().log();
        QVERIFY2(log.contains(motivo, Qt::CaseInsensitive), qPrintable(log));
        QVERIFY(!log.contains(kSenhaLoja));
        QCOMPARE(peer.events(QStringLiteral("message")).size(), 0);
    }

    // The window may go while the server keeps the send waiting: nothing is asked, the log tells.
    void closingWhileSendingOnlyLogs()
    {
        // A silent peer leaves the send waiting until the deadline.
        SmtpsPeer peer(SmtpsPeer::Mode::Silent, m_cert, m_chave);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        apontaPara(peer, QStringLiteral("127.0.0.1"), true);
        const int entradas = m_sessao->ambiente().entradasDoLog().size();
        ScriptedDialogs dialogos;
        NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
            preenche(j, QStringLiteral("Ana"), QString(), 1, QStringLiteral("Vou fechar"));
            clica(j.BitBtn1);
            // Checked right after a direct click, without waiting, unlike the delayed Alt+E path.
            QVERIFY(j.enviando());
            QTest::keyClick(&j, Qt::Key_Escape);
        });
        TFSugestao::Abre();
        QVERIFY(sugestao.ran());
        // The send ends by itself after the window is gone, leaving a log entry with no dialog.
        QTRY_COMPARE_WITH_TIMEOUT(m_sessao->ambiente().entradasDoLog().mid(entradas),
                                  QStringList{"TFSugestao:BitBtn1Click"}, kPrazoMs + 3000);
        QVERIFY(dialogos.calls().isEmpty());
    }

    // Registered as at start-up, "Contato" of a module's list opens the window.
    void contatoOfAListOpensIt()
    {
        // Registers the window as start-up does; Retira undoes it after ChamaLista returns, so
        // later tests see no registration.
        TFSugestao::Registra();
        bool aberta = false;
        NextModal<TFListaCidade> lista([&](TFListaCidade& l) {
            QVERIFY(l.BtnContato->isVisible());
            NextModal<TFSugestao> sugestao([&](TFSugestao& j) {
                aberta = j.isModal();
                QTest::keyClick(&j, Qt::Key_Escape);
            });
            clica(l.BtnContato);
            QVERIFY(sugestao.ran());
            // F9 in the grid is the key used here to leave the list so ChamaLista returns.
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        TFSugestao::Retira();
        QVERIFY(lista.ran());
        QVERIFY(aberta);
    }
};

QTEST_MAIN(TestTFSugestao)
#include "tst_tfsugestao.moc"
