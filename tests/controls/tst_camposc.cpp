/*
 * Tests the data-aware edit, memo, combo and lookup controls and TEnterTabC, all in shown windows,
 * against a test database seeded once in initTestCase. Form places the control between two plain
 * edits, so Tab moves the focus in and out of it. That focus change drives the title label's style
 * and the _OnEnter and _OnExit handlers. The bound tests attach a Query through a DataSource and
 * check when edited values reach the field: on leaving the control, on post, or on a choice from
 * the list. withSettings lets one generic lambda set the shared settings on whichever control type
 * was built.
 */
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "base/cFuncoesUteis.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "controls/TEnterTabC.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// Maps a row's kind string to a control. Any string other than edit, memo or combo, including
// "lookup", gives the lookup combo.
QWidget* makeControl(const QString& kind, QWidget* parent)
{
    if (kind == QLatin1String("edit"))
        return new TDBEditC(parent);
    if (kind == QLatin1String("memo"))
        return new TDBMemoC(parent);
    if (kind == QLatin1String("combo"))
        return new TDBComboBoxC(parent);
    return new TDBLookupComboBoxC(parent);
}

// The four controls share their title and handler settings through one base template.
template <typename F> void withSettings(QWidget* w, F&& f)
{
    // qobject_cast finds the concrete type, so the generic lambda is instantiated for each of the
    // four types. A widget of any other type is passed over without calling f.
    if (auto* c = qobject_cast<TDBEditC*>(w))
        f(*c);
    else if (auto* c = qobject_cast<TDBMemoC*>(w))
        f(*c);
    else if (auto* c = qobject_cast<TDBComboBoxC*>(w))
        f(*c);
    else if (auto* c = qobject_cast<TDBLookupComboBoxC*>(w))
        f(*c);
}

// Encodes the label's font as one letter per flag, always in the order B, I, U, S. For example,
// bold with underline gives "BU", and a plain font gives an empty string.
QString style(const QLabel& l)
{
    const QFont f = l.font();
    return QString::fromLatin1("%1%2%3%4")
        .arg(f.bold() ? "B" : "", f.italic() ? "I" : "", f.underline() ? "U" : "", f.strikeOut() ? "S" : "");
}

// A window with a control under test between two plain edits, shown and active.
struct Form
{
    QDialog window;
    QLineEdit* before;
    QWidget* control;
    QLineEdit* after;
    // The layout order matters: Tab from before lands on the control, and Tab from the control
    // lands on after.
    explicit Form(const QString& kind)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before = new QLineEdit(&window));
        layout->addWidget(control = makeControl(kind, &window));
        layout->addWidget(after = new QLineEdit(&window));
        // The handlers record this object name as the sender's name.
        control->setObjectName(QStringLiteral("controle"));
        window.show();
        window.activateWindow();
        // Key clicks and focus changes need an active window, so the constructor waits for it
        // before putting the focus on before.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
    }
};
} // namespace

class TestCamposC : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

    // Opens a new Query on the shared connection and hands ownership to the caller. The caller
    // must keep it alive for as long as any DataSource built on it is in use.
    std::unique_ptr<Query> query(const QString& sql)
    {
        auto q = std::make_unique<Query>(*m_conn);
        q->setSql(sql);
        q->open();
        return q;
    }

private slots:
    void initTestCase()
    {
        // The database is named after this test case, and one connection serves every test
        // function. The rows inserted here are shared by all of them.
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("camposc"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // The bound tests rely on these rows. Emitente 1 is 'Loja' with numero '10' in city 1, and
        // emitente 2 is 'Outra' in city 3, whose name holds a doubled quote in SQL.
        m_conn->exec(QStringLiteral(
            "insert into cidade (codcidade, nomecidade, uf) values (1, 'Cuiabá', 'MT'), (2, 'Sinop', 'MT'),"
            " (3, 'Alta Floresta D''Oeste', 'RO');"
            "insert into regimetributario (codregime, nomeregime) values (1, 'Simples Nacional');"
            "insert into emitente (codemitente, codcidade, codregime, razaosocial, cnpjcpf, numero)"
            " values (1, 1, 1, 'Loja', '', '10'), (2, 3, 1, 'Outra', '', '20')"));
    }

    void titleFollowsTheFocus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("laidOut"); // the label's style before the focus arrives
        QTest::addColumn<bool>("obrigatorio");
        // Three rows for each kind: a plain label; a label the required setting makes bold and
        // underlined; and a label already italic and struck out, which must get that look back
        // once the focus leaves.
        for (const char* kind : {"edit", "memo", "combo", "lookup"}) {
            QTest::addRow("%s plain", kind) << kind << "" << false;
            QTest::addRow("%s required", kind) << kind << "BU" << true;
            QTest::addRow("%s italic as laid out", kind) << kind << "IS" << false;
        }
    }

    void titleFollowsTheFocus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, laidOut);
        QFETCH(bool, obrigatorio);
        Form form(kind);
        QLabel titulo(QStringLiteral("Título"));
        QFont f = titulo.font();
        // Italic and strikeout come from the row; bold and underline are left to the control.
        f.setItalic(laidOut.contains('I'));
        f.setStrikeOut(laidOut.contains('S'));
        titulo.setFont(f);
        QStringList calls;
        // set_02Titulo comes before set_01Obrigatorio because the required style reaches only a
        // label that is already linked, as requiredStylesOnlyALabelLinkedFirst shows.
        withSettings(form.control, [&](auto& c) {
            c.set_02Titulo(&titulo);
            if (obrigatorio)
                c.set_01Obrigatorio(true);
            c._OnEnter = [&](QObject* s) { calls << "enter:" + s->objectName(); };
            c._OnExit = [&](QObject* s) { calls << "exit:" + s->objectName(); };
        });
        // Before any focus arrives, the label keeps its laid-out look plus whatever the required
        // setting added, so the "required" rows show "BU".
        QCOMPARE(style(titulo), laidOut);

        QTest::keyClick(form.before, Qt::Key_Tab);
        QVERIFY(form.control->hasFocus());
        // While the control has focus, the label is bold only, whatever its laid-out style: "B"
        // even in the "BU" and "IS" rows.
        QCOMPARE(style(titulo), QStringLiteral("B"));
        QTest::keyClick(form.control, Qt::Key_Tab);
        QVERIFY(!form.control->hasFocus());
        // On leaving, the exact style from before the focus arrived comes back.
        QCOMPARE(style(titulo), laidOut);
        // QTRY waits for the handlers, because the exit handler can run from the event loop after
        // the Tab press has returned.
        QTRY_COMPARE(calls, QStringList({"enter:controle", "exit:controle"}));
    }

    void requiredStylesOnlyALabelLinkedFirst()
    {
        Form form(QStringLiteral("edit"));
        // The static_cast is valid only because Form built a TDBEditC for "edit".
        auto& edit = *static_cast<TDBEditC*>(form.control);
        QLabel cedo, tarde;
        edit.set_02Titulo(&cedo);
        edit.set_01Obrigatorio(true);
        QCOMPARE(style(cedo), QStringLiteral("BU"));
        edit.set_02Titulo(&tarde);
        // A label linked after the required flag was set keeps its plain font, and clearing the
        // flag leaves it plain too.
        QCOMPARE(style(tarde), QString());
        edit.set_01Obrigatorio(false);
        QCOMPARE(style(tarde), QString());
    }

    void handlersRunWithoutATitle()
    {
        // A lookup with no title label: the required setting must not fail, and both handlers
        // still run once each.
        Form form(QStringLiteral("lookup"));
        int enters = 0, exits = 0;
        withSettings(form.control, [&](auto& c) {
            c.set_01Obrigatorio(true);
            c._OnEnter = [&](QObject*) { ++enters; };
            c._OnExit = [&](QObject*) { ++exits; };
        });
        QTest::keyClick(form.before, Qt::Key_Tab);
        QTest::keyClick(form.control, Qt::Key_Tab);
        QTRY_COMPARE(exits, 1);
        QCOMPARE(enters, 1);
    }

    void onlyDigitsAreTyped_data()
    {
        // Each row holds whether only digits are allowed, the keys typed, the clipboard text
        // pasted after them, and the text expected in the edit.
        QTest::addColumn<bool>("somenteNumeros");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // With the setting on, comma and point still get through, so a decimal such as "12,5" can
        // be typed.
        QTest::newRow("comma") << true << "12,5"
                               << ""
                               << "12,5";
        QTest::newRow("point") << true << "12.5"
                               << ""
                               << "12.5";
        // Minus and letters are dropped one key at a time, so "-1a2" leaves "12".
        QTest::newRow("minus and letters") << true << "-1a2"
                                           << ""
                                           << "12";
        // A paste is filtered the same way: "1" followed by a paste of "x-2,3 b4" keeps 2, the
        // comma, 3 and 4, giving "12,34".
        QTest::newRow("pasted text keeps digits") << true << "1"
                                                  << "x-2,3 b4"
                                                  << "12,34";
        // With the setting off, every typed and pasted character stays.
        QTest::newRow("off: every key") << false << "-1a"
                                        << "b"
                                        << "-1ab";
    }

    void onlyDigitsAreTyped()
    {
        QFETCH(bool, somenteNumeros);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        Form form(QStringLiteral("edit"));
        auto& edit = *static_cast<TDBEditC*>(form.control);
        edit.set_03SomenteNumeros(somenteNumeros);
        edit.setFocus();
        QTest::keyClicks(&edit, typed);
        if (!pasted.isEmpty()) {
            // This writes to the system clipboard of the session that runs the tests.
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(&edit, QKeySequence::Paste);
        }
        QCOMPARE(edit.text(), shown);
    }

    void editWritesItsFieldWhenLeftOrPosted()
    {
        auto q = query(QStringLiteral("select * from emitente order by codemitente"));
        q->setCachedUpdates(true);
        DataSource ds(q.get());
        Form form(QStringLiteral("edit"));
        auto& edit = *static_cast<TDBEditC*>(form.control);
        edit.setDataSource(&ds);
        edit.setDataField(QStringLiteral("razaosocial"));
        // Binding shows the current row, emitente 1, at once and takes the edit's maximum length
        // from the razaosocial field.
        QCOMPARE(edit.text(), QStringLiteral("Loja"));
        QCOMPARE(edit.maxLength(), 60);

        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, QStringLiteral("Nova"));
        // The first key puts the query into Edit, but the field keeps its old value while typing
        // goes on. Only leaving with Tab writes "Nova".
        QCOMPARE(q->state(), Query::State::Edit);
        QCOMPARE(edit.text(), QStringLiteral("Nova"));
        QCOMPARE(q->fieldByName(QStringLiteral("razaosocial")).asString(), QStringLiteral("Loja"));
        QTest::keyClick(&edit, Qt::Key_Tab);
        QCOMPARE(q->fieldByName(QStringLiteral("razaosocial")).asString(), QStringLiteral("Nova"));

        // A save by a shortcut key posts while the focus is still in the edit.
        edit.setFocus();
        QTest::keyClicks(&edit, QStringLiteral(" Ltda"));
        // post writes the pending text even though the edit still has focus, so a save made
        // without leaving the edit keeps the last typing.
        q->post();
        QCOMPARE(q->fieldByName(QStringLiteral("razaosocial")).asString(), QStringLiteral("Nova Ltda"));

        // With autoEdit off, moving to the next row shows "Outra" and makes the edit read-only.
        ds.setAutoEdit(false);
        q->next();
        QCOMPARE(edit.text(), QStringLiteral("Outra"));
        QVERIFY(edit.isReadOnly());
    }

    void memoAndComboWriteTheirFields()
    {
        auto q = query(QStringLiteral("select * from emitente order by codemitente"));
        DataSource ds(q.get());
        Form memoForm(QStringLiteral("memo"));
        auto& memo = *static_cast<TDBMemoC*>(memoForm.control);
        memo.setDataSource(&ds);
        memo.setDataField(QStringLiteral("razaosocial"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("Loja"));
        memo.setFocus();
        // Moves the cursor to the end so the typed "s" is appended, giving "Lojas".
        memo.moveCursor(QTextCursor::End);
        QTest::keyClicks(&memo, QStringLiteral("s"));
        QCOMPARE(memo.toPlainText(), QStringLiteral("Lojas"));
        q->post();
        QCOMPARE(q->fieldByName(QStringLiteral("razaosocial")).asString(), QStringLiteral("Lojas"));

        Form comboForm(QStringLiteral("combo"));
        auto& combo = *static_cast<TDBComboBoxC*>(comboForm.control);
        // The items are added before binding, so the field's value "10" selects the matching item.
        combo.addItems({QStringLiteral("10"), QStringLiteral("S/N")});
        combo.setDataSource(&ds);
        combo.setDataField(QStringLiteral("numero"));
        QCOMPARE(combo.currentText(), QStringLiteral("10"));
        combo.setFocus();
        // Down selects "S/N", and leaving with Tab writes it to numero.
        QTest::keyClick(&combo, Qt::Key_Down);
        QCOMPARE(combo.currentText(), QStringLiteral("S/N"));
        QTest::keyClick(&combo, Qt::Key_Tab);
        QCOMPARE(q->fieldByName(QStringLiteral("numero")).asString(), QStringLiteral("S/N"));
    }

    // The check runs once the focus has reached the next control, and its alert comes up once.
    void exitCheckAlertsOnceAfterTheFocusMoved_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QString>("stored");
        // The "wrong" row is refused with one alert and leaves both the field and the edit empty.
        // A valid number is stored formatted, and an emptied field raises no alert.
        QTest::newRow("wrong") << "123" << QStringList{"Valor Digitado Incorretamente"} << "";
        QTest::newRow("valid") << "11222333000181" << QStringList{} << "11.222.333/0001-81";
        QTest::newRow("empty") << "" << QStringList{} << "";
    }

    void exitCheckAlertsOnceAfterTheFocusMoved()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, alerts);
        QFETCH(QString, stored);
        auto q = query(QStringLiteral("select * from emitente order by codemitente"));
        DataSource ds(q.get());
        Form form(QStringLiteral("edit"));
        auto& edit = *static_cast<TDBEditC*>(form.control);
        edit.setDataSource(&ds);
        edit.setDataField(QStringLiteral("cnpjcpf"));
        bool focusMovedFirst = false;
        // Records whether the focus had already reached after when the handler ran, then passes
        // the field to FormataCpfCnpj, which either formats it or raises the alert.
        edit._OnExit = [&](QObject*) {
            focusMovedFirst = form.after->hasFocus();
            FormataCpfCnpj(q->fieldByName(QStringLiteral("cnpjcpf")), true);
        };
        ScriptedDialogs dialogs;
        // Only the row that expects an alert gets a scripted answer.
        if (!alerts.isEmpty())
            dialogs.answerAlerta(true);
        edit.setFocus();
        // To edit the field and still leave it empty, one character is typed and then erased.
        QTest::keyClicks(&edit, typed.isEmpty() ? QStringLiteral("x") : typed);
        if (typed.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Tab);
        QTRY_VERIFY(focusMovedFirst);
        // After the exit handler has run, the event loop gets 20 ms more, so a second alert, if
        // one came, would show up in the count.
        QTest::qWait(20);
        QCOMPARE(dialogs.alertTexts(), alerts);
        QCOMPARE(q->fieldByName(QStringLiteral("cnpjcpf")).asString(), stored);
        QCOMPARE(edit.text(), stored);
    }

    void lookupShowsAndChangesItsKey()
    {
        // The list is sorted by name, so its order is Alta Floresta, Cuiabá, Sinop. The displayed
        // column joins each name with its state.
        auto cidades = query(QStringLiteral("select codcidade, nomecidade || ' - ' || uf as nome from cidade"
                                            " order by nomecidade"));
        auto emitentes = query(QStringLiteral("select * from emitente order by codemitente"));
        DataSource lista(cidades.get()), ds(emitentes.get());
        Form form(QStringLiteral("lookup"));
        auto& lookup = *static_cast<TDBLookupComboBoxC*>(form.control);
        int changes = 0;
        // Checks that the sender is the lookup itself, and counts calls, to show which actions
        // fire the change handler.
        lookup._OnChange = [&](QObject* s) {
            QCOMPARE(s, &lookup);
            ++changes;
        };
        lookup.setListSource(&lista);
        lookup.setKeyField(QStringLiteral("codcidade"));
        lookup.setListField(QStringLiteral("nome"));
        QCOMPARE(lookup.count(), 3);

        // Unbound: only the key value.
        lookup.setKeyValue(2);
        // Unbound, setKeyValue(2) selects Sinop and fires one change.
        QCOMPARE(lookup.currentText(), QStringLiteral("Sinop - MT"));
        QCOMPARE(changes, 1);
        // Limpar sets the index to -1 and the key value to 0 rather than to null, and fires a
        // change. A second Limpar on an empty choice fires nothing.
        lookup.Limpar();
        QCOMPARE(lookup.currentIndex(), -1);
        QCOMPARE(lookup.keyValue(), QVariant(0));
        QCOMPARE(changes, 2);
        lookup.Limpar();
        QCOMPARE(changes, 2);

        // Bound: follows the row, and a choice writes the field.
        lookup.setDataSource(&ds);
        // Binding selects the city of the current emitente (1, Cuiabá) and counts as a change.
        // Moving to emitente 2 follows its city 3.
        lookup.setDataField(QStringLiteral("codcidade"));
        QCOMPARE(lookup.currentText(), QStringLiteral("Cuiabá - MT"));
        QCOMPARE(changes, 3);
        emitentes->next();
        QCOMPARE(lookup.currentText(), QStringLiteral("Alta Floresta D'Oeste - RO"));
        QCOMPARE(changes, 4);
        lookup.setFocus();
        // From Alta Floresta, first in the sorted list, Down selects Cuiabá. That choice starts an
        // edit and writes key 1 to the field.
        QTest::keyClick(&lookup, Qt::Key_Down); // the list is sorted by name: Cuiabá follows
        QCOMPARE(emitentes->state(), Query::State::Edit);
        QCOMPARE(emitentes->fieldByName(QStringLiteral("codcidade")).asInteger(), 1);
        QCOMPARE(changes, 5);

        // The own popup clears the choice and the field.
        QCOMPARE(lookup.PopupMenu1->objectName(), QStringLiteral("pm"));
        QCOMPARE(lookup.Limpar1->objectName(), QStringLiteral("mi"));
        QCOMPARE(lookup.Limpar1->text(), QStringLiteral("Limpar"));
        // The lookup's own menu action clears the field to null, not just the displayed choice,
        // and fires a change.
        lookup.Limpar1->trigger();
        QCOMPARE(lookup.currentIndex(), -1);
        QVERIFY(emitentes->fieldByName(QStringLiteral("codcidade")).isNull());
        QCOMPARE(changes, 6);

        // The list follows its query.
        cidades->setFilter(QStringLiteral("nome like '%MT%'"));
        cidades->setFiltered(true);
        QTRY_COMPARE(lookup.count(), 2);
    }

    void enterTabNeedsAForm()
    {
        QWidget window;
        QLineEdit child(&window);
        // Counts the child's children first, so the test can show that the refused constructor
        // left nothing attached to it.
        const qsizetype ownChildren = child.children().size();
        try {
            // An owner that is not a form makes the constructor throw std::invalid_argument with
            // the message below. QFAIL runs only if construction succeeds.
            TEnterTabC wrong(&child);
            QFAIL("a component owned by a control was made");
        } catch (const std::invalid_argument& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     QStringLiteral("\"Owner\" do componente ACBrEnterTab deve ser do tipo TForm"));
        }
        QCOMPARE(child.children().size(), ownChildren);
        TEnterTabC ok(&window);
        // Defaults: EnterAsTab is off and AllowDefault is on.
        QVERIFY(!ok.EnterAsTab());
        QVERIFY(ok.AllowDefault());
    }

    void enterMovesOnOrPressesTheButton_data()
    {
        // Each row holds Enter-as-Tab, AllowDefault, whether the button is clicked, and the name
        // of the widget that has focus after Enter on the button. The switched-off row returns
        // before that name is read.
        QTest::addColumn<bool>("enterAsTab");
        QTest::addColumn<bool>("allowDefault");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<QString>("focusAfterButton");
        QTest::newRow("button pressed") << true << true << true << "botao";
        QTest::newRow("moves past the button") << true << false << false << "depois";
        QTest::newRow("switched off") << false << true << false << "";
    }

    void enterMovesOnOrPressesTheButton()
    {
        QFETCH(bool, enterAsTab);
        QFETCH(bool, allowDefault);
        QFETCH(bool, clicked);
        QFETCH(QString, focusAfterButton);
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* memo = new TDBMemoC(&form);
        auto* botao = new QPushButton(QStringLiteral("Ok"), &form);
        auto* depois = new QLineEdit(&form);
        botao->setObjectName(QStringLiteral("botao"));
        depois->setObjectName(QStringLiteral("depois"));
        // With autoDefault off, the dialog's own default-button handling does not press the
        // button, so any click comes from TEnterTabC.
        botao->setAutoDefault(false);
        for (QWidget* w :
             {static_cast<QWidget*>(memo), static_cast<QWidget*>(botao), static_cast<QWidget*>(depois)})
            layout->addWidget(w);
        // Held in a unique_ptr so the test can destroy the component partway through and check
        // that Enter reaches the memo again.
        auto enterTab = std::make_unique<TEnterTabC>(&form);
        enterTab->setEnterAsTab(enterAsTab);
        enterTab->setAllowDefault(allowDefault);
        QSignalSpy clicks(botao, &QPushButton::clicked);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        memo->setFocus();
        // With Enter as Tab, Return in the memo moves the focus to the button instead of inserting
        // a line break. With it off, the memo takes the line break.
        QTest::keyClick(memo, Qt::Key_Return);
        if (!enterAsTab) {
            QCOMPARE(memo->toPlainText(), QStringLiteral("\n")); // the memo took its Enter
            return;
        }
        QVERIFY(botao->hasFocus());
        // Keypad Enter on the focused button: with AllowDefault the button is clicked and keeps
        // the focus; without it, the focus moves on to depois with no click.
        QTest::keyClick(botao, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicks.size(), clicked ? 1 : 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), focusAfterButton);

        // Gone with its component: Enter reaches the memo again.
        enterTab.reset();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_Return);
        QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
    }
};

QTEST_MAIN(TestCamposC)
#include "tst_camposc.moc"
