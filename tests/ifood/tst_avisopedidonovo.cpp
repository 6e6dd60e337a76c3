// The words of a new-order notice with names iFood passes on from anyone: each order stays one
// plain line, whatever the name carries, in the window, the service's output and the tray.
#include "base/TextoExterno.h"
#include "ifood/AvisoPedidoNovo.h"

#include <QTest>

class TestAvisoPedidoNovo : public QObject
{
    Q_OBJECT

private slots:
    void nomeHostilFicaNumaLinha_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("esperado");
        // 59 letters plus the ellipsis make the 60-character limit.
        const QString sessenta = QString(59, QLatin1Char('a')) + QStringLiteral("…");
        QTest::newRow("comum") << QStringLiteral("Maria José") << QStringLiteral("Maria José");
        QTest::newRow("quebra de linha")
            << QStringLiteral("Ana\nR$ 0,00 PAGO") << QStringLiteral("Ana R$ 0,00 PAGO");
        QTest::newRow("retorno e tab") << QStringLiteral("Ana\r\n\tSilva") << QStringLiteral("Ana Silva");
        QTest::newRow("inversão bidi") << QStringLiteral("Ana\u202Eagap\u202C") << QStringLiteral("Ana agap");
        QTest::newRow("separador de linha")
            << QStringLiteral("Ana\u2028Bia\u2029Cris") << QStringLiteral("Ana Bia Cris");
        QTest::newRow("largura zero") << QStringLiteral("A\u200Bna\uFEFF") << QStringLiteral("A na");
        QTest::newRow("controle C1") << QStringLiteral("Ana\u0085Bia") << QStringLiteral("Ana Bia");
        QTest::newRow("nul") << QString::fromUtf16(u"Ana\0Bia", 7) << QStringLiteral("Ana Bia");
        // A name made only of control characters vanishes, and the line is then just the total.
        QTest::newRow("só controles") << QStringLiteral("\n\u202E\t") << QString();
        QTest::newRow("60 fica") << QString(60, QLatin1Char('a')) << QString(60, QLatin1Char('a'));
        // One letter over the limit is cut to 59 letters and the ellipsis.
        QTest::newRow("61 corta") << QString(61, QLatin1Char('a')) << sessenta;
        QTest::newRow("longo") << QString(5000, QLatin1Char('a')) << sessenta;
        // A character outside the basic plane counts once and is never cut in half.
        QTest::newRow("emoji no corte") << QString(58, QLatin1Char('a')) + QStringLiteral("😀😀😀")
                                        << QString(58, QLatin1Char('a')) + QStringLiteral("😀…");
    }
    void nomeHostilFicaNumaLinha()
    {
        QFETCH(QString, nome);
        QFETCH(QString, esperado);
        // The no-break space keeps R$ and the amount together.
        const QString total = QStringLiteral("R$\u00A010,00");
        const QString linha = esperado.isEmpty() ? total : esperado + QStringLiteral(" - ") + total;
        // The line break inside the display id becomes a space in the title.
        PedidoNovo pedido{QStringLiteral("id-1"), QStringLiteral("12\n34"), nome, 10};
        QCOMPARE(TextoPedidosNovos({pedido}), linha);
        QCOMPARE(TituloPedidosNovos({pedido}), QStringLiteral("Novo pedido iFood #12 34"));
        // Two orders give exactly two lines, so no name adds a line break of its own.
        QCOMPARE(TextoPedidosNovos({pedido, pedido}).split(QLatin1Char('\n')).size(), 2);
    }

    void marcacaoEscapada_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("link") << QStringLiteral("<a href=\"http://x\">Ana</a>")
                              << QStringLiteral("&lt;a href=\"http://x\"&gt;Ana&lt;/a&gt;");
        // An existing entity is escaped again, so &amp; is shown literally and not read as &.
        QTest::newRow("entidade") << QStringLiteral("Pão & Cia &amp;")
                                  << QStringLiteral("Pão &amp; Cia &amp;amp;");
        QTest::newRow("comum") << QStringLiteral("Ana - R$ 10,00") << QStringLiteral("Ana - R$ 10,00");
    }
    void marcacaoEscapada()
    {
        QFETCH(QString, texto);
        QFETCH(QString, esperado);
        QCOMPARE(EscapaMarcacao(texto), esperado);
    }
};

// Only text is produced, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAvisoPedidoNovo)
#include "tst_avisopedidonovo.moc"
