#pragma once

#include "controls/TDBLookupComboBoxC.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

// Acts on the next modal window of type T once it is shown (the controllers open their
// windows with exec()). Gives up after a few seconds so that a window that never comes does
// not hang the test.
template <typename T> void quandoAbrir(std::function<void(T&)> acao)
{
    auto* espera = new QTimer;
    auto tentativas = std::make_shared<int>(0);
    espera->setInterval(10);
    QObject::connect(espera, &QTimer::timeout, [espera, acao, tentativas] {
        if (auto* janela = qobject_cast<T*>(QApplication::activeModalWidget());
            janela && janela->isVisible()) {
            espera->stop();
            espera->deleteLater();
            acao(*janela);
        } else if (++*tentativas > 500) {
            espera->stop();
            espera->deleteLater();
        }
    });
    espera->start();
}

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

// Chooses the entry of `chave` in a lookup as a user does.
inline void escolheNaLista(TDBLookupComboBoxC* lookup, const QVariant& chave)
{
    const int i = lookup->findData(chave);
    lookup->setCurrentIndex(i);
    Q_EMIT lookup->activated(i);
}
