/*
 * Tests the company list model, which holds rows of a display name and a database name. Filling it
 * resets the model once. Each row answers display data and BancoRole data. A row can be found by
 * its exact database name. The current row is tracked and a signal is sent when it changes.
 */
#include "database/ListaEmpresas.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

class TestListaEmpresas : public QObject
{
    Q_OBJECT

private slots:
    void linhasEAtual()
    {
        ListaEmpresas lista;
        // The tester watches every change the model makes while it is in scope and fails the test
        // on any inconsistency it finds.
        QAbstractItemModelTester tester(&lista, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy mudou(&lista, &ListaEmpresas::linhaAtualMudou);
        QSignalSpy reset(&lista, &QAbstractItemModel::modelReset);

        lista.setLinhas({{QStringLiteral("CADASTRAR EMITENTE"), QStringLiteral("loja_b")},
                         {QStringLiteral("Comércio D'Oeste"), QStringLiteral("loja_d")}});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(lista.rowCount(), 2);
        QCOMPARE(lista.index(1).data().toString(), QStringLiteral("Comércio D'Oeste"));
        QCOMPARE(lista.index(1).data(ListaEmpresas::BancoRole).toString(), QStringLiteral("loja_d"));
        QCOMPARE(lista.linhaAtual(), -1);
        QVERIFY(lista.bancoAtual().isEmpty());

        QCOMPARE(lista.linhaDoBanco(QStringLiteral("loja_d")), 1);
        // Lookup is case-sensitive, so the upper-case name finds no row.
        QCOMPARE(lista.linhaDoBanco(QStringLiteral("LOJA_D")), -1);
        lista.setLinhaAtual(lista.linhaDoBanco(QStringLiteral("loja_d")));
        QCOMPARE(lista.bancoAtual(), QStringLiteral("loja_d"));
        QCOMPARE(lista.empresaAtual(), QStringLiteral("Comércio D'Oeste"));
        QCOMPARE(mudou.size(), 1);
        lista.setLinhaAtual(1); // no change, no signal
        QCOMPARE(mudou.size(), 1);
        lista.setLinhaAtual(5); // out of range: nothing current
        QCOMPARE(lista.linhaAtual(), -1);

        lista.setLinhaAtual(0);
        // Row 0 is current before the clear, so clearing must emit a change, and the last signal
        // must carry -1.
        lista.limpa();
        QCOMPARE(lista.rowCount(), 0);
        QCOMPARE(lista.linhaAtual(), -1);
        QCOMPARE(mudou.last().first().toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(TestListaEmpresas)
#include "tst_listaempresas.moc"
