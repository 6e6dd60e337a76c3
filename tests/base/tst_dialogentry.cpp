/*
 * Covers the dialog entry points ExibeAlerta and ObterCampo, and the pure rules behind the alert
 * and field windows. With no dialog provider, or when called off the interface thread, each entry
 * point logs a warning and answers no. A ScriptedDialogs object acts as provider only while it
 * exists: it answers calls in script order and records each call's arguments. The remaining tests
 * call alertClientSize, acceptsCharacter, meetsMinimumLength and initialEntryText directly, with a
 * Brazilian locale, so no window is needed.
 */
#include "ScriptedDialogs.h"
#include "base/DialogRules.h"
#include "base/uFuncoesUteis.h"

#include <QTest>
#include <QThread>
#include <memory>

class TestDialogEntry : public QObject
{
    Q_OBJECT

private slots:
    void withoutProviderAnswersNoAtOnce()
    {
        QVERIFY(!dialogProvider());
        // ignoreMessage fails the test if the warning never comes, so it both silences and
        // requires it; the warning carries the alert's text.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^ExibeAlerta sem janela.*Sair\\?")));
        QVERIFY(!ExibeAlerta(QStringLiteral("Sair?"), TAConfirmaCancela));
        QString valor = QStringLiteral("antigo");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ObterCampo sem janela")));
        QVERIFY(!ObterCampo(QStringLiteral("t"), QStringLiteral("Código"), tcString, 0, 0, valor));
        // A refused or failed ObterCampo clears the value it was given, here "antigo".
        QVERIFY(valor.isEmpty());
    }

    void scriptedAnswersAndRecords()
    {
        ScriptedDialogs dialogs;
        // Answers are queued in the order the calls below are made, one per call, alerts and
        // fields alike.
        dialogs.answerAlerta(true)
            .answerCampo(true, QStringLiteral("  1234  "))
            .answerCampo(false)
            .answerAlerta(false);

        QVERIFY(ExibeAlerta(QStringLiteral("Gravar?"), TAPersonalizado, QStringLiteral("Gravar"),
                            QStringLiteral("Descartar")));
        QString valor = QStringLiteral("9");
        QVERIFY(ObterCampo(QStringLiteral("Ativação"), QStringLiteral("Código"), tcInteger, 4, 8, valor));
        QCOMPARE(valor, QStringLiteral("1234")); // trimmed, as the window answers
        QVERIFY(!ObterCampo(QStringLiteral("Senha"), QStringLiteral("Senha ADM"), tcSenha, 0, 0, valor));
        // The refused field empties valor, even though it held "1234" from the previous call.
        QVERIFY(valor.isEmpty());
        QVERIFY(!ExibeAlerta(QStringLiteral("Fim"), TASimNao));

        // All four answers were used. The field call recorded the initial value "9", which was
        // seen before the answer replaced it.
        QCOMPARE(dialogs.pendingAnswers(), 0);
        const auto& calls = dialogs.calls();
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.at(0).tipo, TAPersonalizado);
        QCOMPARE(calls.at(0).confirma, QStringLiteral("Gravar"));
        QCOMPARE(calls.at(0).cancela, QStringLiteral("Descartar"));
        QCOMPARE(calls.at(1).kind, ScriptedDialogs::Call::Campo);
        QCOMPARE(calls.at(1).campo.titulo, QStringLiteral("Ativação"));
        QCOMPARE(calls.at(1).campo.operacao, tcInteger);
        QCOMPARE(calls.at(1).campo.tamanhoMinimo, 4);
        QCOMPARE(calls.at(1).campo.tamanhoMaximo, 8);
        QCOMPARE(calls.at(1).campo.valorInicial, QStringLiteral("9"));
        QCOMPARE(dialogs.alertTexts(), (QStringList{QStringLiteral("Gravar?"), QStringLiteral("Fim")}));
    }

    void scriptedProviderIsRemovedWithIt()
    {
        {
            ScriptedDialogs dialogs;
        }
        QVERIFY(!dialogProvider());
    }

    void offTheInterfaceThreadAnswersNo()
    {
        ScriptedDialogs dialogs; // must not be asked
        bool resposta = true;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ExibeAlerta fora da thread")));
        std::unique_ptr<QThread> worker(
            QThread::create([&resposta] { resposta = ExibeAlerta(QStringLiteral("x"), TASimNao); }));
        worker->start();
        // The wait has a timeout, so a call that blocks fails the test instead of hanging it.
        QVERIFY(worker->wait(5000));
        QVERIFY(!resposta);
        QVERIFY(dialogs.calls().isEmpty());
    }

    void alertSize_data()
    {
        QTest::addColumn<QSize>("measured");
        QTest::addColumn<QSize>("client");
        // The rows fit a client size equal to the measured text plus 16 by 50, never below 406 by
        // 136. So 640x400 gives 656x450, and 390x86 lands exactly on the floor.
        QTest::newRow("empty") << QSize(0, 0) << QSize(406, 136);
        QTest::newRow("one word") << QSize(60, 20) << QSize(406, 136);
        QTest::newRow("at the minimum") << QSize(390, 86) << QSize(406, 136);
        QTest::newRow("wide and tall") << QSize(640, 400) << QSize(656, 450);
    }

    void alertSize()
    {
        QFETCH(QSize, measured);
        QFETCH(QSize, client);
        QCOMPARE(alertClientSize(measured), client);
    }

    void typedCharacters_data()
    {
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("maximo");
        QTest::addColumn<bool>("accepted");
        const auto row = [](const char* name, TCOperacaoCampo operacao, const char* typed, const char* entry,
                            int maximo, bool accepted) {
            QTest::newRow(name) << int(operacao) << QString::fromUtf8(typed) << QString::fromUtf8(entry)
                                << maximo << accepted;
        };
        // Integers take digits only, and doubles take the locale's comma but not the point. The
        // maximum is compared with the trimmed entry, so " ab " counts 2 and a third character
        // fits. Backspace and Enter pass even at the maximum, and a password takes anything.
        row("text takes letters", tcString, "a", "", 0, true);
        row("integer refuses a letter", tcInteger, "a", "1", 0, false);
        row("integer refuses the separator", tcInteger, ",", "1", 0, false);
        row("integer refuses a minus", tcInteger, "-", "", 0, false);
        row("integer takes a digit", tcInteger, "7", "1", 0, true);
        row("double takes the separator", tcDouble, ",", "1", 0, true);
        row("double refuses the point", tcDouble, ".", "1", 0, false);
        row("at the maximum", tcString, "d", "abc", 3, false);
        row("maximum counts trimmed", tcString, "d", " ab ", 3, true);
        row("backspace at the maximum", tcInteger, "\b", "123", 3, true);
        row("enter at the maximum", tcDouble, "\r", "123", 3, true);
        row("password takes anything", tcSenha, "#", "", 0, true);
    }

    void typedCharacters()
    {
        QFETCH(int, operacao);
        QFETCH(QString, typed);
        QFETCH(QString, entry);
        QFETCH(int, maximo);
        QFETCH(bool, accepted);
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        QCOMPARE(acceptsCharacter(TCOperacaoCampo(operacao), typed.at(0), entry, maximo, brasil), accepted);
    }

    void minimumLength()
    {
        // A minimum of 0 accepts an empty string; length is counted after trimming, so " ab " has
        // only 2.
        QVERIFY(meetsMinimumLength(QString(), 0));
        QVERIFY(!meetsMinimumLength(QStringLiteral(" ab "), 4));
        QVERIFY(meetsMinimumLength(QStringLiteral("abcd"), 4));
        QCOMPARE(minimumLengthMessage(4), QStringLiteral("O Tamanho Mínimo para este campo e: 4"));
    }

    void initialEntry_data()
    {
        QTest::addColumn<int>("operacao");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char* name, TCOperacaoCampo operacao, const char* valor,
                            const char* shown) {
            QTest::newRow(name) << int(operacao) << QString::fromUtf8(valor) << QString::fromUtf8(shown);
        };
        // Text is kept untrimmed, and a blank integer shows 0. Doubles show two decimals in the
        // locale, so "1234,5" becomes "1234,50", and a non-number shows "0,00". A password never
        // shows its starting value.
        row("text", tcString, " abc", " abc");
        row("integer blank", tcInteger, "", "0");
        row("integer kept", tcInteger, "12", "12");
        row("double", tcDouble, "1234,5", "1234,50");
        row("double zero", tcDouble, "0", "0,00");
        row("double not a number", tcDouble, "abc", "0,00");
        row("password starts empty", tcSenha, "segredo", "");
    }

    void initialEntry()
    {
        QFETCH(int, operacao);
        QFETCH(QString, valor);
        QFETCH(QString, shown);
        const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
        QCOMPARE(initialEntryText(TCOperacaoCampo(operacao), valor, brasil), shown);
    }
};

QTEST_GUILESS_MAIN(TestDialogEntry)
#include "tst_dialogentry.moc"
