/*
 * Drives the "Cadastros" menu of one TFPrincipal, built once over a SessaoTeste logged in as a
 * cashier, with an integration whose methods do nothing. Before each test, direitoDeAlterar
 * rewrites the cashier's single Emitente "Alterar" right in permissaofuncionario, then
 * escolheEmitente triggers the menu entry. The tests then check the alert texts, whether a
 * TFEmitente opened, and the emitente and history rows. The window and the database are shared
 * across tests, so each test sets the right it needs first.
 */
#include "Gestures.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBEditC.h"
#include "database/TDMConexao.h"
#include "modules/emitente/TFEmitente.h"
#include "shell/TFPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The iFood side stays idle: these tests are about the menu.
class IntegracaoParada : public IntegracaoIfood
{
public:
    void iniciar() override {}
    void ativar() override {}
    void encerrar() override {}
};
} // namespace

// "Cadastros" of the main window, as a cashier meets it: rights hold here as in every module.
class TestMenuCadastros : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // The employee code returned by entraComoCaixa, used as codfuncionario in the permission row.
    int m_caixa = 0;
    IntegracaoParada m_integracao;
    std::unique_ptr<TFPrincipal> m_principal;

    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    QString razaoSocial() { return banco(QStringLiteral("select razaosocial from emitente")).toString(); }
    int historicos()
    {
        return banco(QStringLiteral("select count(*) from historicoregistro where modulo = 'Emitente' and "
                                    "tabelabanco = 'emitente' and tipoalteracao = 'Alteração'"))
            .toInt();
    }
    // Deletes every Emitente permission before inserting one, so exactly one "Alterar" row decides
    // the test.
    void direitoDeAlterar(bool habilitado)
    {
        banco(
            QStringLiteral("delete from permissaofuncionario where modulo = 'Emitente';"
                           "insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo, "
                           "caption, habilitado) values (%1, 'Emitente', 'Alterar', 'Geral', 'Alterar', %2)")
                .arg(m_caixa)
                .arg(habilitado ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // Triggers each action in mnCadastros whose text is exactly "Emitente".
    void escolheEmitente()
    {
        for (QAction* a : m_principal->menuBar()->findChild<QMenu*>(QStringLiteral("mnCadastros"))->actions())
            if (a->text() == QStringLiteral("Emitente"))
                a->trigger();
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_caixa = m_sessao->entraComoCaixa();
        m_principal = std::make_unique<TFPrincipal>(&m_integracao);
    }

    void cleanupTestCase()
    {
        // The main window is destroyed before the session it was created under.
        m_principal.reset();
        m_sessao.reset();
    }

    void aDeniedRightAsksTheAdministratorAndADeclineOpensNothing()
    {
        direitoDeAlterar(false);
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(false);
        // A window that opened would be closed at once and noted; none may open.
        NextModal<TFEmitente> emitente([](TFEmitente& j) { j.reject(); });
        escolheEmitente();
        // Lets any queued opening run before checking that no window appeared.
        QCoreApplication::processEvents();
        QVERIFY(!emitente.ran());
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{
                     "Usuário sem Permissão Para Esta Operação, Deseja Informar a Senha do Administrador?"});
    }

    // A save from the menu writes its history entry with the save; a refused one writes none.
    void aChangeFromTheMenuIsRecorded()
    {
        direitoDeAlterar(true);
        const QString antes = razaoSocial();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        NextModal<TFEmitente> emitente([&](TFEmitente& j) {
            ativa(j);
            TDBEditC* razao = j.campo(QStringLiteral("razaosocial"));
            clica(razao);
            razao->selectAll();
            QTest::keyClick(razao, Qt::Key_Delete);
            clica(j.BtnConfirmar);
            // With razaosocial empty, the confirm raises "Verifique Os Campos Em Negrito!", keeps
            // the window open and writes no history.
            QVERIFY(j.isVisible());
            QCOMPARE(historicos(), 0);
            clica(razao);
            QTest::keyClicks(razao, QStringLiteral("Restaurante Novo Ltda"));
            clica(j.BtnConfirmar);
        });
        escolheEmitente();
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Verifique Os Campos Em Negrito!", "Operação realizada com sucesso!"}));
        QCOMPARE(razaoSocial(), QStringLiteral("Restaurante Novo Ltda"));
        QCOMPARE(historicos(), 1);
        const QString informacoes =
            banco(QStringLiteral("select informacoes from historicoregistro where modulo = 'Emitente'"))
                .toString();
        QVERIFY2(informacoes.contains(antes) && informacoes.contains(QStringLiteral("Restaurante Novo Ltda")),
                 qPrintable(informacoes));
    }
};

QTEST_MAIN(TestMenuCadastros)
#include "tst_menucadastros.moc"
