#pragma once

#include "ApoioModulos.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "forms/TFCadastroPadrao.h"
#include "forms/TFHistoricoPadrao.h"
#include "forms/TFListaPadrao.h"
#include "forms/TFPesquisaPadrao.h"

#include <QHeaderView>
#include <QLineEdit>

// What a user does in any module's list, by function keys: a new row typed in the register
// window (F1), a row found in the search window by its name column (F4), the new row's history
// (F6) and its deletion (F3). `passos` gets what each step showed.
struct RoteiroLista
{
    QString colunaNome;                                   // the column searched and located by
    QString novo;                                         // the name of the new row
    std::function<void(TFCadastroPadrao& janela)> digita; // types the new row and presses F9
    QString pesquisa;                                     // typed in the simple search
};

// The answers the walk through a list needs.
inline void respostasRoteiro(ScriptedDialogs& dialogs)
{
    dialogs
        .answerAlerta(true)  // "Operação realizada com sucesso!"
        .answerAlerta(true); // "Deseja Excluir O Registro Selecionado?"
}

inline void percorreLista(TFListaPadrao& lista, const RoteiroLista& r, QStringList& passos)
{
    Query& linhas = *lista.DGLista->query();
    {
        NextModal<TFCadastroPadrao> cadastro(r.digita);
        QTest::keyClick(lista.DGLista, Qt::Key_F1);
        QVERIFY(cadastro.ran());
    }
    passos << QStringLiteral("nova:") + linhas.fieldByName(r.colunaNome).asString();

    {
        NextModal<TFPesquisaPadrao> busca([&](TFPesquisaPadrao& p) {
            // The simple search looks in the column the list is sorted by: its title is clicked first.
            QHeaderView* titulos = p.DGLista->horizontalHeader();
            const int nome = p.DGLista->columnOf(r.colunaNome);
            QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                              QPoint(titulos->sectionViewportPosition(nome) + 5, titulos->height() / 2));
            p.edtPesquisaSimples->setFocus();
            QTest::keyClicks(p.edtPesquisaSimples, r.pesquisa);
            QTest::keyClick(p.edtPesquisaSimples, Qt::Key_F9);
        });
        QTest::keyClick(lista.DGLista, Qt::Key_F4);
    }
    passos << QStringLiteral("achada:") + linhas.fieldByName(r.colunaNome).asString();

    linhas.locate(r.colunaNome, r.novo);
    {
        NextModal<TFHistoricoPadrao> historico([&](TFHistoricoPadrao& h) {
            passos << QStringLiteral("historico:%1:%2")
                          .arg(h.windowTitle())
                          .arg(h.dsHistoricoRegistro->query()->recordCount());
            QTest::keyClick(&h, Qt::Key_Escape);
        });
        QTest::keyClick(lista.DGLista, Qt::Key_F6);
    }

    QTest::keyClick(lista.DGLista, Qt::Key_F3);
    passos << QStringLiteral("restam:%1").arg(linhas.recordCount());
}
