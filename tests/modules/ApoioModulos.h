#pragma once

#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"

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

// The rows of a test run in both city windows: its column `pesquisa` says which (abreCidades).
inline void linhasListaEPesquisa()
{
    QTest::addColumn<bool>("pesquisa");
    QTest::newRow("list") << false;
    QTest::newRow("search") << true;
}

// The city list ("Lista Cidade") or, with `pesquisa`, the city search window, opened as the
// module opens them; `le` reads its grid and sort-order combo before the user leaves it.
inline void abreCidades(bool pesquisa, const std::function<void(TDBGridC&, TDBLookupComboBoxC&)>& le)
{
    if (pesquisa) {
        quandoAbrir<TFPesquisaCidade>([le](TFPesquisaCidade& p) {
            le(*p.DGLista, *p.dblOrdenacao);
            QTest::keyClick(&p, Qt::Key_Escape);
        });
        UCCidade::Pesquisa(static_cast<DataSource*>(nullptr));
    } else {
        quandoAbrir<TFListaCidade>([le](TFListaCidade& l) {
            le(*l.DGLista, *l.dblOrdenacao);
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
    }
}
