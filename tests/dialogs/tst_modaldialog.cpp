/*
 * Qt Test cases for ModalDialog, run through Janelinha, a minimal subclass with an entry, a memo,
 * a check box, a default button and a 100-pixel keyboard panel. They check which close gestures
 * cancel or are ignored under setEscapeKey and setCloseRequest, and whether Enter presses the
 * default button or moves focus. They also check how the keyboard panel is hidden and the window
 * centred on show, and test NextModal itself. Each modal test registers steps with NextModal and
 * then calls exec(). The steps record what they see into locals and call done(-1) on a window
 * still open, so that exec returns.
 */
#include "NextModal.h"
#include "dialogs/ModalDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The smallest window the program could build on the base: an entry, a memo, a check box
// (a button, but no push button), a default button and a keyboard panel below.
class Janelinha : public ModalDialog
{
public:
    // The members are built by their initializers before this body runs; adding them to the layout
    // reparents them to the dialog, which then owns them.
    Janelinha()
    {
        primeiro->setObjectName(QStringLiteral("primeiro"));
        segundo->setObjectName(QStringLiteral("segundo"));
        opcao->setObjectName(QStringLiteral("opcao"));
        ok->setObjectName(QStringLiteral("ok"));
        // As the default button, ok is pressed by Enter unless Enter is set to move focus.
        ok->setDefault(true);
        teclado->setObjectName(QStringLiteral("pnTeclado"));
        // The fixed height makes hiding the panel shrink the window by a known 100 + 3 pixels.
        teclado->setFixedHeight(100);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(primeiro);
        layout->addWidget(segundo);
        layout->addWidget(opcao);
        layout->addWidget(ok);
        layout->addWidget(teclado);
        resize(300, 400);
        // Clicking ok accepts, so the result is mrOk.
        connect(ok, &QPushButton::clicked, this, &ModalDialog::accept);
    }

    QLineEdit* primeiro = new QLineEdit;
    QPlainTextEdit* segundo = new QPlainTextEdit;
    QCheckBox* opcao = new QCheckBox(QStringLiteral("Opção"));
    QPushButton* ok = new QPushButton(QStringLiteral("Ok"));
    QWidget* teclado = new QWidget;
};

// FechaPelaJanela delivers a close event to the native window, as the title bar would;
// CloseDoPrograma calls close() from code.
enum Gesto { Esc, AltF4, FechaPelaJanela, CloseDoPrograma, Enter, Aceita, Rejeita };

void faz(Janelinha& j, Gesto gesto)
{
    switch (gesto) {
    case Esc:
        // Keys go to primeiro, which the steps focus first, as if typed in the entry.
        QTest::keyClick(j.primeiro, Qt::Key_Escape);
        break;
    case AltF4:
        QTest::keyClick(j.primeiro, Qt::Key_F4, Qt::AltModifier);
        break;
    case FechaPelaJanela: { // what the title bar's button and the window manager send
        QCloseEvent fecho;
        QApplication::sendEvent(j.windowHandle(), &fecho);
        break;
    }
    case CloseDoPrograma:
        j.close();
        break;
    case Enter:
        QTest::keyClick(j.primeiro, Qt::Key_Return);
        break;
    case Aceita:
        j.accept();
        break;
    case Rejeita:
        j.reject();
        break;
    }
}

} // namespace

class TestModalDialog : public QObject
{
    Q_OBJECT

private slots:
    void gestures_data()
    {
        QTest::addColumn<int>("gesto");
        QTest::addColumn<bool>("escIgnorado");
        QTest::addColumn<bool>("fechoIgnorado");
        QTest::addColumn<bool>("enterAvanca");
        QTest::addColumn<bool>("aberta");   // still open after the gesture
        QTest::addColumn<int>("resultado"); // the modal result once it closed
        QTest::addColumn<QString>("foco");  // who has the focus when it stays open
        // Rows that stay open give 0 as the result; it is never compared for them.
        const int ok = ModalDialog::mrOk;
        const int cancel = ModalDialog::mrCancel;
        const QString primeiro = QStringLiteral("primeiro");
        const auto row = [](const char* nome, Gesto g, bool esc, bool fecho, bool enter, bool aberta, int r,
                            const QString& foco) {
            QTest::newRow(nome) << int(g) << esc << fecho << enter << aberta << r << foco;
        };
        row("Esc cancels", Esc, false, false, false, false, cancel, {});
        row("Esc ignored", Esc, true, false, false, true, 0, primeiro);
        row("Alt+F4 cancels", AltF4, false, false, false, false, cancel, {});
        row("Alt+F4 swallowed", AltF4, false, true, false, true, 0, primeiro);
        row("window close cancels", FechaPelaJanela, false, false, false, false, cancel, {});
        row("window close swallowed", FechaPelaJanela, false, true, false, true, 0, primeiro);
        // A close() from the program still closes the window even with both Escape and close
        // requests set to be ignored, and it cancels.
        row("program close still closes", CloseDoPrograma, true, true, false, false, cancel, {});
        row("Enter presses the default button", Enter, false, false, false, false, ok, {});
        // With Enter moving focus, Enter in primeiro passes focus to segundo and the window stays
        // open.
        row("Enter moves on", Enter, false, false, true, true, 0, QStringLiteral("segundo"));
        row("accept", Aceita, true, true, true, false, ok, {});
        row("reject", Rejeita, true, true, true, false, cancel, {});
    }

    void gestures()
    {
        QFETCH(int, gesto);
        QFETCH(bool, escIgnorado);
        QFETCH(bool, fechoIgnorado);
        QFETCH(bool, enterAvanca);
        QFETCH(bool, aberta);
        QFETCH(int, resultado);
        QFETCH(QString, foco);
        Janelinha j;
        j.setEscapeKey(escIgnorado ? ModalDialog::EscapeKey::Ignore : ModalDialog::EscapeKey::Cancel);
        j.setCloseRequest(fechoIgnorado ? ModalDialog::CloseRequest::Ignore
                                        : ModalDialog::CloseRequest::Cancel);
        j.setEnterMovesFocus(enterAvanca);
        bool abertaDepois = false;
        QString focoDepois;
        // The steps reach the window through j; focus starts on primeiro so the gestures and the
        // focus check begin there.
        NextModal<ModalDialog> janela([&](ModalDialog&) {
            j.primeiro->setFocus();
            faz(j, Gesto(gesto));
            abertaDepois = j.isVisible();
            if (QWidget* w = QApplication::focusWidget())
                focoDepois = w->objectName();
            // done(-1) ends exec for rows where the gesture left the window open.
            if (j.isVisible())
                j.done(-1);
        });
        const int r = j.exec();
        QVERIFY(janela.ran());
        QCOMPARE(abertaDepois, aberta);
        // The focus is compared only while open, and the result only once closed.
        if (aberta)
            QCOMPARE(focoDepois, foco);
        else
            QCOMPARE(r, resultado);
    }

    // Enter walks the controls in tab order, the memo included, and presses the push button.
    void enterWalksToTheButtonAndPressesIt()
    {
        Janelinha j;
        j.setEnterMovesFocus(true);
        // Turning default and autoDefault off leaves Enter with no effect but moving focus, until
        // it reaches the push button and presses it.
        j.ok->setAutoDefault(false);
        j.ok->setDefault(false);
        QList<QWidget*> caminho;
        NextModal<ModalDialog> janela([&](ModalDialog&) {
            j.primeiro->setFocus();
            // At most four presses, one for each of primeiro, segundo, opcao and ok; the loop
            // stops as soon as the window closes.
            for (int i = 0; i < 4 && j.isVisible(); ++i) {
                caminho << QApplication::focusWidget();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            if (j.isVisible())
                j.done(-1);
        });
        QCOMPARE(j.exec(), int(ModalDialog::mrOk));
        QVERIFY(janela.ran());
        QCOMPARE(caminho, (QList<QWidget*>{j.primeiro, j.segundo, j.opcao, j.ok}));
        QVERIFY(j.segundo->toPlainText().isEmpty()); // the memo got no line break
        QVERIFY(!j.opcao->isChecked());              // the check box was left, not ticked
    }

    void keyboardPanelHiddenAndWindowCentred_data()
    {
        QTest::addColumn<int>("painel");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("none") << int(ModalDialog::KeyboardPanel::None) << QSize(300, 400);
        // Below hides the 100-pixel panel and takes 100 + 3 off the height; None keeps 300x400 and
        // the panel visible.
        QTest::newRow("below") << int(ModalDialog::KeyboardPanel::Below) << QSize(300, 400 - 100 - 3);
    }

    void keyboardPanelHiddenAndWindowCentred()
    {
        QFETCH(int, painel);
        QFETCH(QSize, tamanho);
        Janelinha j;
        j.setKeyboardPanel(ModalDialog::KeyboardPanel(painel));
        j.show();
        QVERIFY(QTest::qWaitForWindowExposed(&j));
        QCOMPARE(j.teclado->isHidden(), painel != int(ModalDialog::KeyboardPanel::None));
        QCOMPARE(j.size(), tamanho);
        const QPoint centro = QGuiApplication::primaryScreen()->geometry().center();
        // Within the few pixels of a frame: the window system may add one.
        QVERIFY((j.geometry().center() - centro).manhattanLength() <= 6);
        // Shown again, the window is not shrunk twice.
        j.hide();
        j.show();
        QCOMPARE(j.size(), tamanho);
    }

    // The tests' own hand on a modal window: the steps run inside exec(); a window they leave
    // open fails the test and is cancelled, so that the test goes on instead of hanging.
    void nextModalActsInsideExecAndCancelsWhatItLeavesOpen_data()
    {
        QTest::addColumn<bool>("fecha");
        QTest::newRow("steps close it") << true;
        QTest::newRow("steps leave it open") << false;
    }

    void nextModalActsInsideExecAndCancelsWhatItLeavesOpen()
    {
        QFETCH(bool, fecha);
        Janelinha j;
        NextModal<ModalDialog> janela([&](ModalDialog& d) {
            if (fecha)
                d.accept();
        });
        if (!fecha)
            QEXPECT_FAIL("", "the window stays open", Continue);
        // With fecha false the steps leave the window open, so NextModal fails the test and
        // cancels it. QEXPECT_FAIL with Continue marks that failure as expected and lets the test
        // go on to check that exec returned mrCancel.
        const int r = j.exec();
        QVERIFY(janela.ran());
        QCOMPARE(r, int(fecha ? ModalDialog::mrOk : ModalDialog::mrCancel));
    }
};

// Same entry point as the other test file; the moc include covers the Q_OBJECT class defined here.
QTEST_MAIN(TestModalDialog)
#include "tst_modaldialog.moc"
