/*
 * Tests SolicitarLiberacaoADM, the administrator release prompt, in the two modes chosen by
 * configuracao2.retaguardausacartaosenhaadm. In password mode a TFADM window lists administrators
 * and takes a password; in card mode a field dialog reads a card whose text must start with the
 * configured prefix 'ADM' followed by an employee code. NextModal drives the window, and
 * ScriptedDialogs answers the alerts and the card prompt. Every decided attempt is recorded in
 * operacaoadm with form, operation and releasing user, 0 meaning nobody.
 * DM1().CodFuncionarioLiberacao is checked after each attempt.
 */
#include "ApoioConexao.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "TableRows.h"
#include "TestDatabase.h"
#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "database/schema/BaseSchema.h"
#include "platform/data/DbError.h"
#include "security/uADM.h"
#include "security/ui/TFADM.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <memory>

namespace {
const QString kFormulario = QStringLiteral("TFTeste");
const QString kOperacao = QStringLiteral("Excluir");

// Lets a test watch the events of every object.
class FiltroDeEventos : public QObject
{
public:
    explicit FiltroDeEventos(std::function<void(QObject*, QEvent*)> observa) : m_observa(std::move(observa))
    {}
    bool eventFilter(QObject* alvo, QEvent* evento) override
    {
        // Returns false, so every event still reaches its target.
        m_observa(alvo, evento);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_observa;
};
} // namespace

class TestLiberacaoAdm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_banco;
    // Environment built from the test ini file; its log is checked after an error is logged.
    std::unique_ptr<AmbienteConexao> m_ambiente;
    int m_admin = 0;
    int m_caixa = 0;

    QString banco() const { return m_banco->name(); }

    // The operacaoadm rows written so far, as "formulario|tipooperacao|codusuario".
    QStringList registros() const
    {
        return tableRows(banco(),
                         QStringLiteral("select formulario, tipooperacao, codusuario from operacaoadm "
                                        "order by codoperacaoadm"));
    }

    // Writes the mode and reloads the standard tables, so the prompt reads the new setting.
    void usaCartao(bool cartao)
    {
        consulta(banco(), QStringLiteral("update configuracao2 set retaguardausacartaosenhaadm = :c"),
                 {{QStringLiteral("c"), cartao}});
        AbrirTabelasPadrao();
    }

private slots:
    void initTestCase()
    {
        m_banco = std::make_unique<TestDatabase>(TestDatabase::Template::Current);
        Connection c(m_banco->settings());
        m_admin = c.scalar(QStringLiteral("select codfuncionario from funcionario where usuario = 'admin'"))
                      .toInt();
        // The cashier is the non-administrator whose code the card tests try.
        m_caixa =
            createEmployee(c, QStringLiteral("CAIXA"), QStringLiteral("caixa"), QStringLiteral("123"), false);
        c.exec(QStringLiteral("update configuracao set pdvprefixocartao = 'ADM'"));
        m_ambiente = std::make_unique<AmbienteConexao>(arquivoIniTeste(banco()));
        QVERIFY(ConectarBanco());
        SelecionaBanco(banco());
        AbrirTabelasPadrao();
        // Installs the TFADM window for the prompt; cleanupTestCase unregisters it before the
        // environment goes away.
        InstalaJanelaADM();
    }

    void cleanupTestCase()
    {
        RegistraJanelaADM(nullptr);
        m_ambiente.reset();
        m_banco.reset();
    }

    void init() { consulta(banco(), QStringLiteral("delete from operacaoadm")); }

    void janelaListaSoAdministradores()
    {
        usaCartao(false);
        QStringList nomes;
        int indice = 0;
        bool tecladoVisivel = true;
        int larguraAntes = 0;
        int larguraDepois = 0;
        // Records what the window shows, then closes it with Escape, so the prompt answers no.
        NextModal<TFADM> adm([&](TFADM& janela) {
            for (int i = 0; i < janela.DBLookupComboBox1->count(); ++i)
                nomes << janela.DBLookupComboBox1->itemText(i);
            indice = janela.DBLookupComboBox1->currentIndex();
            tecladoVisivel = janela.pnTeclado->isVisible();
            larguraAntes = janela.pnTeclado->width();
            larguraDepois = janela.width();
            QTest::keyClick(janela.Edit2, Qt::Key_Escape);
        });
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        QVERIFY(!SolicitarLiberacaoADM(kOperacao, kFormulario));
        // Only administrators are offered and none is preselected. The keyboard panel starts
        // hidden, and the window width stays within the bound checked below.
        QCOMPARE(nomes, QStringList{QStringLiteral("ADMINISTRADOR")});
        QCOMPARE(indice, -1);
        QVERIFY(!tecladoVisivel);
        QVERIFY(larguraDepois <= 360 + 220 - larguraAntes - 3);
    }

    void porSenha_data()
    {
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<bool>("liberado");
        QTest::newRow("senha certa") << QStringLiteral("admin") << true << true;
        // The password is case-sensitive: "Admin" is refused.
        QTest::newRow("senha errada") << QStringLiteral("Admin") << true << false;
        QTest::newRow("cancelado") << QStringLiteral("admin") << false << false;
    }

    void porSenha()
    {
        QFETCH(QString, senha);
        QFETCH(bool, confirma);
        QFETCH(bool, liberado);
        usaCartao(false);
        // A sentinel: a release must replace it with the administrator, and a refused password
        // sets it to 0.
        DM1().CodFuncionarioLiberacao = 777;
        NextModal<TFADM> adm([&](TFADM& janela) {
            janela.DBLookupComboBox1->setCurrentIndex(
                janela.DBLookupComboBox1->findText(QStringLiteral("ADMINISTRADOR")));
            QTest::keyClicks(janela.Edit2, senha);
            QTest::mouseClick(confirma ? janela.BitBtn1 : janela.BitBtn2, Qt::LeftButton);
        });
        ScriptedDialogs dialogos;
        if (!liberado)
            dialogos.answerAlerta(false);
        QCOMPARE(SolicitarLiberacaoADM(kOperacao, kFormulario), liberado);
        QVERIFY(adm.ran());
        // A cancelled window also raises "Senha Incorreta!", and every case records one row, with
        // 0 when nobody released.
        QCOMPARE(dialogos.alertTexts(),
                 liberado ? QStringList() : QStringList{QStringLiteral("Senha Incorreta!")});
        const int quem = liberado ? m_admin : 0;
        QCOMPARE(DM1().CodFuncionarioLiberacao, quem);
        QCOMPARE(registros(), QStringList{QStringLiteral("%1|%2|%3").arg(kFormulario, kOperacao).arg(quem)});
    }

    // The list is read before the window opens: a database out of reach reaches the caller, who
    // logs it and answers no, and no window ever appears.
    void bancoForaDoArChegaAoChamador()
    {
        usaCartao(false);
        Connection& db = DMConexao().DBPostgres();
        const ConnectionSettings antes = db.settings();
        ConnectionSettings fora = antes;
        // Port 1 makes the connection fail, so reading the administrator list throws.
        fora.port = 1; // nothing listens there
        db.setSettings(fora);
        // Restores the real settings even if a check below fails.
        const auto volta = qScopeGuard([&] { db.setSettings(antes); });
        bool mostrada = false;
        // Flags any TFADM that gets shown while the prompt runs.
        FiltroDeEventos filtro([&](QObject* alvo, QEvent* evento) {
            if (evento->type() == QEvent::Show && qobject_cast<TFADM*>(alvo))
                mostrada = true;
        });
        qApp->installEventFilter(&filtro);

        bool liberado = true;
        QString erro;
        try {
            liberado = SolicitarLiberacaoADM(kOperacao, kFormulario);
        } catch (const DbError& e) {
            erro = QString::fromUtf8(e.what());
            // Plays the caller: logs the error under the method name and treats the release as
            // refused.
            GravaLogErro(kFormulario, QString(), false, erro, QStringLiteral("BtnExcluirClick"));
            liberado = false;
        }
        qApp->removeEventFilter(&filtro);
        QVERIFY(!liberado);
        QVERIFY(!erro.isEmpty());
        QVERIFY(!mostrada);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m_ambiente->log().contains(QStringLiteral("BtnExcluirClick")));
        QVERIFY(m_ambiente->log().contains(erro));
        db.setSettings(antes);
        // Nothing could be recorded while the database was unreachable, so no row is expected.
        QCOMPARE(registros(), QStringList()); // nothing could be recorded
    }

    void porCartao_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<QString>("cartao");
        QTest::addColumn<int>("liberador"); // 1: the administrator, 0: nobody
        QTest::addColumn<bool>("registra");
        // The prefix is matched in any letter case, and surrounding blanks and control characters
        // are trimmed. A non-administrator, a non-numeric code or an unknown code is refused and
        // still recorded. Without the prefix, empty or cancelled, nothing is recorded.
        QTest::newRow("prefixo em outra caixa") << true << QStringLiteral("adm%A") << 1 << true;
        QTest::newRow("prefixo e brancos") << true << QStringLiteral(" \tADM%A\r") << 1 << true;
        QTest::newRow("não administrador") << true << QStringLiteral("ADM%C") << 0 << true;
        QTest::newRow("não é número") << true << QStringLiteral("ADM12x") << 0 << true;
        QTest::newRow("código inexistente") << true << QStringLiteral("ADM999999") << 0 << true;
        QTest::newRow("sem prefixo") << true << QStringLiteral("%A") << 0 << false;
        QTest::newRow("vazio") << true << QString() << 0 << false;
        QTest::newRow("cancelado") << false << QString() << 0 << false;
    }

    void porCartao()
    {
        QFETCH(bool, confirma);
        QFETCH(QString, cartao);
        QFETCH(int, liberador);
        QFETCH(bool, registra);
        // Puts the real administrator and cashier codes into the card text.
        cartao.replace(QStringLiteral("%A"), QString::number(m_admin));
        cartao.replace(QStringLiteral("%C"), QString::number(m_caixa));
        usaCartao(true);
        DM1().CodFuncionarioLiberacao = 777;
        ScriptedDialogs dialogos;
        dialogos.answerCampo(confirma, cartao);
        // The alert answer is queued only when a refusal, and so an alert, is expected.
        if (!liberador)
            dialogos.answerAlerta(false);
        QCOMPARE(SolicitarLiberacaoADM(kOperacao, kFormulario), liberador == 1);

        // The first scripted call is the card prompt, asked in password style.
        const PedidoCampo pedido = dialogos.calls().first().campo;
        QCOMPARE(pedido.titulo, QStringLiteral("Liberação ADM"));
        QCOMPARE(pedido.prompt, QStringLiteral("Informe o Cartão Para Liberar a Operação"));
        QCOMPARE(pedido.operacao, tcSenha);
        QCOMPARE(dialogos.alertTexts(),
                 liberador ? QStringList() : QStringList{QStringLiteral("Cartão Inválido!")});
        // A refused card leaves the last release as it was and is recorded as released by nobody.
        QCOMPARE(DM1().CodFuncionarioLiberacao, liberador ? m_admin : 777);
        const QStringList esperado{
            QStringLiteral("%1|%2|%3").arg(kFormulario, kOperacao).arg(liberador ? m_admin : 0)};
        QCOMPARE(registros(), registra ? esperado : QStringList());
    }
};

QTEST_MAIN(TestLiberacaoAdm)
#include "tst_liberacaoadm.moc"
