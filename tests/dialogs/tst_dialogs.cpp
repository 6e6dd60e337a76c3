/*
 * Qt Test cases that drive the program's alert, field-input, keyboard-panel and update-progress
 * windows and check their text, size, focus and results. A modal dialog is tested by registering
 * steps with NextModal before calling the function that blocks on it (ExibeAlerta, ObterCampo).
 * The steps inspect the open window, close it with a key or a click, and ran() then confirms they
 * did run. Each data-driven test pairs a _data function with a same-named test that QFETCHes its
 * columns, storing enums as ints and casting them back. initTestCase sets the Brazilian Portuguese
 * locale and calls InstalaDialogosReais once, before any test.
 */
#include "NextModal.h"
#include "base/DialogRules.h"
#include "dialogs/DialogosReais.h"
#include "dialogs/OcultaTeclado.h"
#include "dialogs/TFAlerta.h"
#include "dialogs/TFObterCampo.h"
#include "dialogs/TFStatusAtualizacao.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

// The four ways a test closes a dialog: Enter and Esc are key presses, Esquerdo and Direito click
// the left or right button handed to pressiona.
enum Acao { Enter, Esc, Esquerdo, Direito };

void pressiona(QDialog* w, QPushButton* esquerdo, QPushButton* direito, Acao acao)
{
    switch (acao) {
    case Enter:
        // Return goes to the focused widget, as a user's keypress would, so focus decides which
        // button answers; with no focus widget it falls back to the dialog.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Return);
        break;
    case Esc:
        QTest::keyClick(w, Qt::Key_Escape);
        break;
    case Esquerdo:
        QTest::mouseClick(esquerdo, Qt::LeftButton);
        break;
    case Direito:
        QTest::mouseClick(direito, Qt::LeftButton);
        break;
    }
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The decimal-comma rows of inputKinds (for example "2,5" shown as "2,50") depend on this
        // locale being set before any dialog is built.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        InstalaDialogosReais();
    }

    void alertKinds_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("esquerdo");
        QTest::addColumn<QString>("direito");
        // foco is the object name of the button expected to hold focus when the alert opens.
        QTest::addColumn<QString>("foco");
        QTest::addColumn<int>("acao");
        QTest::addColumn<bool>("resposta");
        // The object names of the two alert buttons, used as expected values for the foco column.
        const QString confirmar = QStringLiteral("BtnConfirmar");
        const QString cancelar = QStringLiteral("BtnCancelar");
        const auto row = [&](const char* name, TTipoAlerta tipo, const char* esquerdo, const char* direito,
                             const QString& foco, Acao acao, bool resposta) {
            QTest::newRow(name) << int(tipo) << QString::fromUtf8(esquerdo) << QString::fromUtf8(direito)
                                << foco << int(acao) << resposta;
        };
        // TANaoSim keeps "Sim" on the left but starts with focus on BtnCancelar, so Enter answers
        // false there while clicking the left button answers true.
        row("confirma, Enter", TAConfirmaCancela, "Confirmar", "Cancelar", confirmar, Enter, true);
        row("confirma, Esc", TAConfirmaCancela, "Confirmar", "Cancelar", confirmar, Esc, false);
        row("confirma, Cancelar", TAConfirmaCancela, "Confirmar", "Cancelar", confirmar, Direito, false);
        row("sim/não, Enter", TASimNao, "Sim", "Não", confirmar, Enter, true);
        row("não/sim, Enter", TANaoSim, "Sim", "Não", cancelar, Enter, false);
        row("não/sim, Sim", TANaoSim, "Sim", "Não", cancelar, Esquerdo, true);
        // Only TAPersonalizado shows the labels "Gravar" and "Descartar" passed to ExibeAlerta;
        // the other kinds use their own texts.
        row("personalizado, Enter", TAPersonalizado, "Gravar", "Descartar", confirmar, Enter, true);
        row("personalizado, direito", TAPersonalizado, "Gravar", "Descartar", confirmar, Direito, false);
    }

    void alertKinds()
    {
        QFETCH(int, tipo);
        QFETCH(QString, esquerdo);
        QFETCH(QString, direito);
        QFETCH(QString, foco);
        QFETCH(int, acao);
        QFETCH(bool, resposta);
        // Registered before ExibeAlerta blocks; the steps check the open alert, then close it with
        // the row's action.
        NextModal<TFAlerta> alerta([&](TFAlerta& w) {
            QVERIFY(w.BtnConfirmar->isVisible());
            QVERIFY(w.BtnCancelar->isVisible());
            QVERIFY(!w.Label2->isVisible());
            QCOMPARE(w.BtnConfirmar->text(), esquerdo);
            QCOMPARE(w.BtnCancelar->text(), direito);
            QCOMPARE(w.texto->text(), QStringLiteral("Deseja continuar?"));
            QCOMPARE(w.focusWidget()->objectName(), foco);
            pressiona(&w, w.BtnConfirmar, w.BtnCancelar, Acao(acao));
        });
        QCOMPARE(ExibeAlerta(QStringLiteral("Deseja continuar?"), TTipoAlerta(tipo), QStringLiteral("Gravar"),
                             QStringLiteral("Descartar")),
                 resposta);
        // Without this check, steps that never ran would leave every QVERIFY inside them unapplied
        // and the test would pass unchecked.
        QVERIFY(alerta.ran());
    }

    // A TAPressioneESC alert has no buttons, only Label2 asking for Esc. Return and Alt+F4 must
    // leave it open, Ctrl+C copies the message to the clipboard, and only Esc closes it, with a
    // false result.
    void pressioneEscOnlyClosesWithEsc()
    {
        NextModal<TFAlerta> alerta([&](TFAlerta& w) {
            QVERIFY(!w.BtnConfirmar->isVisible());
            QVERIFY(!w.BtnCancelar->isVisible());
            QVERIFY(w.Label2->isVisible());
            QCOMPARE(w.Label2->text(), QStringLiteral("Pressione ESC Para Continuar."));
            QTest::keyClick(&w, Qt::Key_Return);
            QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
            QVERIFY(w.isVisible());
            QTest::keyClick(&w, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Registro gravado."));
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        QVERIFY(!ExibeAlerta(QStringLiteral("Registro gravado."), TAPressioneESC));
        QVERIFY(alerta.ran());
    }

    void alertSizeFollowsTheMessage()
    {
        TFAlerta curto;
        curto.prepara(QStringLiteral("Ok"), TAPressioneESC, QString(), QString());
        // A two-letter message gets the alert's smallest size, 406 by 136.
        QCOMPARE(curto.size(), QSize(406, 136));

        // Builds exactly 2000 characters of repeated words to force wrapping.
        QString longo;
        while (longo.size() < 2000)
            longo += QStringLiteral("palavra ");
        longo.truncate(2000);
        TFAlerta grande;
        grande.prepara(longo, TASimNao, QString(), QString());
        // A long message wraps at about half the primary screen's width. The window width must
        // land between metade - 80 and metade + 16, and its height must cover the word-wrapped
        // text height measured at that width plus at least 50 pixels.
        const int metade = QGuiApplication::primaryScreen()->geometry().width() / 2;
        const QRect medido =
            QFontMetrics(grande.texto->font())
                .boundingRect(QRect(0, 0, metade, 1 << 20), Qt::TextWordWrap, longo.trimmed());
        QVERIFY2(grande.width() <= metade + 16 && grande.width() > metade - 80,
                 qPrintable(QString::number(grande.width())));
        QVERIFY(grande.height() >= medido.height() + 50);
    }

    void longAlertShowsAllItsText_data()
    {
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<int>("tipo");
        // 800 characters of one short word repeated.
        QString curtas;
        while (curtas.size() < 800)
            curtas += QStringLiteral("palavra ");
        QString variadas;
        // Words from one letter up to ten wide letters, so that line breaks fall at varied places.
        const QStringList palavras{QStringLiteral("a"),          QStringLiteral("Integração"),
                                   QStringLiteral("de"),         QStringLiteral("pedidos"),
                                   QStringLiteral("WWWWWWWWWW"), QStringLiteral("iii")};
        for (int i = 0; variadas.size() < 800; ++i)
            variadas += palavras.at(i % palavras.size()) + QLatin1Char(' ');
        QTest::newRow("800, press Esc") << curtas.left(800) << int(TAPressioneESC);
        QTest::newRow("800, yes or no") << curtas.left(800) << int(TASimNao);
        QTest::newRow("800, words of all sizes") << variadas.left(800) << int(TAPressioneESC);
        // Three copies of the 800-character text, cut to 2000.
        QTest::newRow("2000") << QString(curtas + curtas + curtas).left(2000) << int(TAConfirmaCancela);
    }

    // The window is sized for the label's width after layout, not the width the text was measured in.
    void longAlertShowsAllItsText()
    {
        QFETCH(QString, mensagem);
        QFETCH(int, tipo);
        TFAlerta alerta;
        alerta.prepara(mensagem, TTipoAlerta(tipo), QString(), QString());
        alerta.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alerta));
        // heightForWidth at the label's real width after showing gives the height the text needs;
        // anything above the label's height means lines are cut off.
        const int necessaria = alerta.texto->heightForWidth(alerta.texto->width());
        QVERIFY2(necessaria <= alerta.texto->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(necessaria).arg(alerta.texto->height())));
        QCOMPARE(alerta.texto->text(), mensagem);
        // The alert was only shown, not run modally, so done(0) closes it.
        alerta.done(0);
    }

    // Messages come from outside (iFood, the database): markup in them is shown, not applied.
    void labelsShowMarkupLiterally()
    {
        const QString marcado = QStringLiteral("<b>x</b>");
        TFAlerta alerta;
        alerta.prepara(marcado, TAPressioneESC, QString(), QString());
        TFObterCampo campo;
        campo.prepara({QStringLiteral("Ativação Ifood"), marcado, tcString, 0, 0, QString()});
        // The same check runs on the alert's message label and on the input dialog's prompt label.
        for (QLabel* rotulo : {alerta.texto, campo.lbTitulo}) {
            QCOMPARE(rotulo->text(), marcado);
            // Drawn as rich text only the "x" would take room.
            const int literal = QFontMetrics(rotulo->font()).horizontalAdvance(marcado);
            // The object name labels the failure, so it shows which of the two labels failed.
            QVERIFY2(rotulo->sizeHint().width() >= literal, qPrintable(rotulo->objectName()));
        }
    }

    // The window system gets the title as the program sets it, with nothing appended.
    void inputTitlesStandAsGiven_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::newRow("activation") << QStringLiteral("Ativação Ifood");
        QTest::newRow("administrator") << QStringLiteral("Liberação ADM");
    }

    void inputTitlesStandAsGiven()
    {
        QFETCH(QString, titulo);
        QString propriedade, plataforma;
        NextModal<TFObterCampo> campo([&](TFObterCampo& w) {
            // Both the widget's title property and the native window's title are read while the
            // dialog is open, because windowHandle() only exists for a shown window.
            propriedade = w.windowTitle();
            plataforma = w.windowHandle()->title();
            // Escape in Edit1 cancels, so ObterCampo returns false.
            QTest::keyClick(w.Edit1, Qt::Key_Escape);
        });
        QString valor;
        QVERIFY(!ObterCampo(titulo, QStringLiteral("Informe"), tcSenha, 0, 0, valor));
        QCOMPARE(propriedade, titulo);
        QCOMPARE(plataforma, titulo);
    }

    void inputKinds_data()
    {
        QTest::addColumn<int>("operacao");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<QString>("inicial");
        QTest::addColumn<QString>("mostrado");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<int>("acao");
        QTest::addColumn<bool>("confirmado");
        QTest::addColumn<QString>("valor");
        // name, kind, maximum, value given, shown, typed (the shown text starts selected), entry, key,
        // confirmed, value returned
        const auto row = [](const char* name, TCOperacaoCampo operacao, int maximo, const char* inicial,
                            const char* mostrado, const char* digitado, const char* entrada, Acao acao,
                            bool confirmado, const char* valor) {
            QTest::newRow(name) << int(operacao) << maximo << QString::fromUtf8(inicial)
                                << QString::fromUtf8(mostrado) << QString::fromUtf8(digitado)
                                << QString::fromUtf8(entrada) << int(acao) << confirmado
                                << QString::fromUtf8(valor);
        };
        // "integer": an empty start shows "0", and "a1b2" keeps only its digits, "12". "double":
        // "x9,5." drops the letter and the dot under the Brazilian locale. "maximum length" cuts
        // "abcde" at 3. "trimmed" keeps the spaces in the entry but returns "ab". "password" does
        // not show the old value. The two cancel rows return an empty value.
        row("integer refuses letters", tcInteger, 0, "", "0", "a1b2", "12", Enter, true, "12");
        row("double", tcDouble, 0, "2,5", "2,50", "x9,5.", "9,5", Esquerdo, true, "9,5");
        row("maximum length", tcString, 3, "", "", "abcde", "abc", Enter, true, "abc");
        row("trimmed", tcString, 0, "", "", "  ab  ", "  ab  ", Enter, true, "ab");
        row("password", tcSenha, 0, "antiga", "", "s3cr", "s3cr", Enter, true, "s3cr");
        row("Esc cancels", tcString, 0, "abc", "abc", "d", "d", Esc, false, "");
        row("Cancelar cancels", tcInteger, 0, "5", "5", "1", "1", Direito, false, "");
    }

    void inputKinds()
    {
        QFETCH(int, operacao);
        QFETCH(int, maximo);
        QFETCH(QString, inicial);
        QFETCH(QString, mostrado);
        QFETCH(QString, digitado);
        QFETCH(QString, entrada);
        QFETCH(int, acao);
        QFETCH(bool, confirmado);
        QFETCH(QString, valor);
        NextModal<TFObterCampo> campo([&](TFObterCampo& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Título"));
            QCOMPARE(w.lbTitulo->text(), QStringLiteral("Informe o valor"));
            QCOMPARE(w.Edit1->text(), mostrado);
            QCOMPARE(w.focusWidget(), w.Edit1);
            QVERIFY(w.pnTeclado->isHidden());
            // With the keyboard panel hidden, the window shrinks from 386 by the panel's height
            // plus 3.
            QCOMPARE(w.height(), 386 - w.pnTeclado->height() - 3);
            QTest::keyClicks(w.Edit1, digitado);
            QCOMPARE(w.Edit1->text(), entrada);
            if (operacao == tcSenha)
                QCOMPARE(w.Edit1->displayText(), QString(entrada.size(), QLatin1Char('*')));
            pressiona(&w, w.btnConfirmar, w.btnCancelar, Acao(acao));
        });
        // resultado carries the initial value in and the answer out, and is expected empty after a
        // cancel.
        QString resultado = inicial;
        QCOMPARE(ObterCampo(QStringLiteral("Título"), QStringLiteral("Informe o valor"),
                            TCOperacaoCampo(operacao), 0, maximo, resultado),
                 confirmado);
        QVERIFY(campo.ran());
        QCOMPARE(resultado, valor);
    }

    void minimumLengthKeepsTheWindowOpen()
    {
        // The alert these steps answer is raised from inside the field dialog, when "ab" is
        // confirmed against a minimum length of 4.
        NextModal<TFAlerta> alerta([](TFAlerta& a) {
            QCOMPARE(a.texto->text(), QStringLiteral("O Tamanho Mínimo para este campo e: 4"));
            QCOMPARE(a.tipoAlerta(), TAPressioneESC);
            QTest::keyClick(&a, Qt::Key_Escape);
        });
        NextModal<TFObterCampo> campo([](TFObterCampo& w) {
            QTest::keyClicks(w.Edit1, QStringLiteral("ab"));
            QTest::mouseClick(w.btnConfirmar, Qt::LeftButton);
            // After the alert the field dialog is still open with focus back in Edit1, so typing
            // "cd" makes "abcd", which meets the minimum.
            QVERIFY(w.isVisible());
            QCOMPARE(w.focusWidget(), w.Edit1);
            QTest::keyClicks(w.Edit1, QStringLiteral("cd"));
            QTest::keyClick(w.Edit1, Qt::Key_Return);
        });
        QString valor;
        QVERIFY(ObterCampo(QStringLiteral("Código"), QStringLiteral("Código"), tcString, 4, 0, valor));
        QVERIFY(alerta.ran());
        QCOMPARE(valor, QStringLiteral("abcd"));
    }

    void pasteIsFiltered()
    {
        NextModal<TFObterCampo> campo([](TFObterCampo& w) {
            // Clears the "0" an empty integer field starts with, so only the pasted text remains.
            w.Edit1->clear();
            QGuiApplication::clipboard()->setText(QStringLiteral("12ab34"));
            QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
            // A paste is filtered like typing: "12ab34" loses its letters, giving "1234", and the
            // maximum of 3 cuts it to "123".
            QCOMPARE(w.Edit1->text(), QStringLiteral("123"));
            QTest::keyClick(w.Edit1, Qt::Key_Return);
        });
        QString valor;
        QVERIFY(ObterCampo(QStringLiteral("t"), QStringLiteral("p"), tcInteger, 0, 3, valor));
        QCOMPARE(valor, QStringLiteral("123"));
    }

    void keyboardPanelIsHidden_data()
    {
        QTest::addColumn<bool>("direcao");
        QTest::addColumn<QSize>("tamanho");
        // From a 400x300 form with a 120x80 panel: beside removes 120 + 3 from the width
        // (277x300), below removes 80 + 3 from the height (400x217).
        QTest::newRow("beside") << true << QSize(400 - 120 - 3, 300);
        QTest::newRow("below") << false << QSize(400, 300 - 80 - 3);
    }

    void keyboardPanelIsHidden()
    {
        QFETCH(bool, direcao);
        QFETCH(QSize, tamanho);
        QWidget form;
        form.resize(400, 300);
        auto* teclado = new QFrame(&form);
        // The panel is given the object name the dialogs use for it.
        teclado->setObjectName(QStringLiteral("pnTeclado"));
        teclado->setGeometry(0, 0, 120, 80);
        OcultaTeclado(&form, direcao);
        QVERIFY(teclado->isHidden());
        QCOMPARE(form.size(), tamanho);
        OcultaTeclado(&form, direcao); // a hidden panel is not taken off twice
        QCOMPARE(form.size(), tamanho);
    }

    void progressWindow()
    {
        TFStatusAtualizacao status;
        // The progress window has no frame, and its wait label uses a bold font of 27 pixels.
        QVERIFY(status.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(status.lbAguarde->text(), QStringLiteral("Aguarde Realizando Atualização do Sistema."));
        QCOMPARE(status.lbAguarde->font().pixelSize(), 27);
        QVERIFY(status.lbAguarde->font().bold());
        // LbStatus is a child of the progress bar, and the check after mostrar shows it covers the
        // bar's whole rect, so the status text is drawn over the bar.
        QCOMPARE(status.LbStatus->parentWidget(), status.ProgressBar1);

        // mostrar(total) shows the window at 593x226, sets the bar's maximum to total and its
        // value to 0.
        status.mostrar(1500);
        QVERIFY(status.isVisible());
        QCOMPARE(status.size(), QSize(593, 226));
        QCOMPARE(status.LbStatus->text(), QStringLiteral("Atualizando Banco de Dados"));
        QCOMPARE(status.ProgressBar1->maximum(), 1500);
        QCOMPARE(status.ProgressBar1->value(), 0);
        QCOMPARE(status.LbStatus->geometry(), status.ProgressBar1->rect());

        // etapa replaces the status text and moves the bar to the given step; fechar hides the
        // window.
        status.etapa(QStringLiteral("Atualizando Banco de Dados Etapa : 12 De : 1500"), 12);
        QCOMPARE(status.LbStatus->text(), QStringLiteral("Atualizando Banco de Dados Etapa : 12 De : 1500"));
        QCOMPARE(status.ProgressBar1->value(), 12);
        status.fechar();
        QVERIFY(!status.isVisible());
    }
};

// QTEST_MAIN creates the application and runs each private slot in turn; the moc include is needed
// because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
