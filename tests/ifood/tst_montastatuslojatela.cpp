// What the window shows for a stored store status.
#include "ifood/MontaStatusLojaTela.h"

#include <QTest>

class TestMontaStatusLojaTela : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the raw JSON text and the four fields the window should show; a row with all
    // four empty means that input yields no status at all.
    void tela_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("cor");
        QTest::addColumn<QString>("mensagens");
        // Separator of 23 dashes that closes each validation block in the expected messages.
        const QString sep(23, QLatin1Char('-'));
        QTest::newRow("OK sem validações")
            << R"([{"state":"OK","message":{"title":"Loja aberta","subtitle":"Tudo certo"},"validations":[]}])"
            << "Loja aberta"
            << "Tudo certo"
            << "green"
            << "";
        // One validation renders as its title, a blank line, its subtitle, then a line holding the
        // separator.
        QTest::newRow("WARNING")
            << R"([{"state":"WARNING","message":{"title":"Atenção","subtitle":"Sem entregador"},
                    "validations":[{"message":{"title":"Entregas","subtitle":"Área reduzida"}}]}])"
            << "Atenção"
            << "Sem entregador"
            << "yellow"
            << "Entregas\n\nÁrea reduzida\n" + sep;
        // Two validations render as two blocks joined by a newline, so each block, including the
        // last, ends in a separator.
        QTest::newRow("CLOSED com duas validações")
            << R"([{"state":"CLOSED","message":{"title":"Loja fechada","subtitle":"Fora do horário"},
                    "validations":[{"message":{"title":"Horário","subtitle":"Abre às 18h"}},
                                   {"message":{"title":"Cardápio","subtitle":"Sem itens"}}]}])"
            << "Loja fechada"
            << "Fora do horário"
            << "gray"
            << "Horário\n\nAbre às 18h\n" + sep + "\nCardápio\n\nSem itens\n" + sep;
        // A status with no validations key yields empty messages, as an empty validations list
        // does.
        QTest::newRow("ERROR") << R"([{"state":"ERROR","message":{"title":"Erro","subtitle":"Falha"}}])"
                               << "Erro"
                               << "Falha"
                               << "red"
                               << "";
        // An unrecognised state still shows title and subtitle, but the colour comes back empty.
        QTest::newRow("estado desconhecido: cor mantida")
            << R"([{"state":"PAUSED","message":{"title":"Pausa","subtitle":"Volta já"}}])"
            << "Pausa"
            << "Volta já"
            << ""
            << "";
        // Text that is not JSON, an empty string and a single object instead of a list all leave
        // every field empty.
        QTest::newRow("não é JSON") << "<html>erro</html>"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
        QTest::newRow("vazio") << ""
                               << ""
                               << ""
                               << ""
                               << "";
        QTest::newRow("JSON que não é lista") << R"({"state":"OK"})"
                                              << ""
                                              << ""
                                              << ""
                                              << "";
    }
    // Only the first JSON argument is fetched; QTEST compares each field against the column of the
    // same name.
    void tela()
    {
        QFETCH(QString, json);
        const StatusLojaTela tela = MontaStatusLojaTela(json);
        QTEST(tela.status, "status");
        QTEST(tela.motivo, "motivo");
        QTEST(tela.cor, "cor");
        QTEST(tela.mensagens, "mensagens");
    }
};

QTEST_GUILESS_MAIN(TestMontaStatusLojaTela)
#include "tst_montastatuslojatela.moc"
