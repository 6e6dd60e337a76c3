#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// What a person does to a window, for the tests that drive the windows as a user does.

// Makes a window the active one: focus moves, and with it the fields' exit checks, happen only
// there.
inline void ativa(QWidget& janela)
{
    janela.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
}

// A click of the left button in the middle of `w`, as a user clicks.
inline void clica(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

// Types `texto` as a user does, accented letters included (QTest::keyClicks takes ASCII only).
inline void digita(QWidget* onde, const QString& texto)
{
    for (const QChar c : texto) {
        if (c.unicode() < 128)
            QTest::keyClick(onde, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, onde, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
