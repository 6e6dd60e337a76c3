#pragma once

#include "Gestures.h"
#include "NextModal.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"

#include <QTest>
#include <functional>

// Chooses the entry of `chave` in a lookup as a user does.
inline void escolheNaLista(TDBLookupComboBoxC* lookup, const QVariant& chave)
{
    const int i = lookup->findData(chave);
    lookup->setCurrentIndex(i);
    Q_EMIT lookup->activated(i);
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
        NextModal<TFPesquisaCidade> janela([le](TFPesquisaCidade& p) {
            le(*p.DGLista, *p.dblOrdenacao);
            QTest::keyClick(&p, Qt::Key_Escape);
        });
        UCCidade::Pesquisa(static_cast<DataSource*>(nullptr));
        QVERIFY(janela.ran());
    } else {
        NextModal<TFListaCidade> janela([le](TFListaCidade& l) {
            le(*l.DGLista, *l.dblOrdenacao);
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        QVERIFY(janela.ran());
    }
}
