// Values fitted to a column of the company database: cut to its width in characters, and the
// characters its encoding lacks written as JSON's UTF-16 escapes.
#include "ifood/AjusteTexto.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// What a database in each encoding holds above ASCII.
GuardaCaractere guarda(const QString& codificacao)
{
    // UTF8 holds every character, LATIN1 holds up to U+00FF, and every other name holds none, as
    // SQL_ASCII does in the table.
    if (codificacao == QLatin1String("UTF8"))
        return [](char32_t) { return true; };
    if (codificacao == QLatin1String("LATIN1"))
        return [](char32_t c) { return c <= 0xFF; };
    return [](char32_t) { return false; };
}
} // namespace

class TestAjusteTexto : public QObject
{
    Q_OBJECT

private slots:
    void ajusta_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("largura");
        QTest::addColumn<QString>("codificacao");
        QTest::addColumn<QString>("esperado");
        const QString pizza = QString::fromUtf8("\xF0\x9F\x8D\x95"); // U+1F355
        QTest::newRow("cabe") << "ABC" << 30 << "UTF8"
                              << "ABC";
        // A width of 0 means no cut at all.
        QTest::newRow("sem largura") << QString(40, 'x') << 0 << "UTF8" << QString(40, 'x');
        QTest::newRow("cortado") << "ABCDEFGHIJ" << 4 << "UTF8"
                                 << "ABCD";
        // The emoji is two UTF-16 units but counts as one character, so width 3 keeps a, the emoji
        // and b.
        QTest::newRow("emoji conta um em UTF-8") << "a" + pizza + "bc" << 3 << "UTF8"
                                                 << "a" + pizza + "b";
        QTest::newRow("emoji não é partido") << "ab" + pizza << 2 << "UTF8"
                                             << "ab";
        // In LATIN1 the emoji is written as the two escapes of its surrogate pair.
        QTest::newRow("emoji em LATIN1") << "a" + pizza << 0 << "LATIN1"
                                         << "a\\ud83c\\udf55";
        QTest::newRow("acentos em LATIN1")
            << QString::fromUtf8("ação") << 30 << "LATIN1" << QString::fromUtf8("ação");
        QTest::newRow("acentos em ASCII") << QString::fromUtf8("ação") << 30 << "SQL_ASCII"
                                          << "a\\u00e7\\u00e3o";
        // Width is counted after escaping: ab takes 2 and the two escapes take 12, so 14 does not
        // fit in 13 and the escape is dropped whole.
        QTest::newRow("escape não é partido") << "ab" + pizza << 13 << "LATIN1"
                                              << "ab";
        // With width 14 the escape fits exactly, and c is cut.
        QTest::newRow("escape inteiro cabe") << "ab" + pizza + "c" << 14 << "LATIN1"
                                             << "ab\\ud83c\\udf55";
        // NUL is escaped even where the guard accepts every character.
        QTest::newRow("NUL em qualquer um") << QString::fromUtf16(u"a\u0000b", 3) << 0 << "UTF8"
                                            << "a\\u0000b";
        // A lone high surrogate is escaped even in UTF8.
        QTest::newRow("metade de um par") << QString::fromUtf16(u"a\xD83C"
                                                                "b",
                                                                3)
                                          << 0 << "UTF8"
                                          << "a\\ud83cb";
        QTest::newRow("euro fora do LATIN1") << QString::fromUtf8("R€ 5") << 30 << "LATIN1"
                                             << "R\\u20ac 5";
    }
    void ajusta()
    {
        QFETCH(QString, texto);
        QFETCH(int, largura);
        QFETCH(QString, codificacao);
        QFETCH(QString, esperado);
        QCOMPARE(AjustaTexto(texto, largura, guarda(codificacao)), esperado);
    }

    // A document escaped for a database that lacks its characters reads as the same JSON.
    void documentoContinuaJson()
    {
        // The object carries an emoji, a backslash, a quote, the euro sign and ç, so both
        // encodings must escape something.
        const QJsonObject objeto{
            {"displayId", "🍕 Pizza"}, {"obs", "sem cebola \\ \"já\" €"}, {"n", QJsonArray{1, "ç"}}};
        const QString documento = QString::fromUtf8(QJsonDocument(objeto).toJson());
        for (const char* codificacao : {"LATIN1", "SQL_ASCII"}) {
            const QString ajustado = AjustaTexto(documento, 0, guarda(QLatin1String(codificacao)));
            // The text changes, yet it parses back to the same document, so the escapes are valid
            // JSON.
            QVERIFY(ajustado != documento);
            QCOMPARE(QJsonDocument::fromJson(ajustado.toUtf8()), QJsonDocument::fromJson(documento.toUtf8()));
        }
    }
};

// No application object is needed, since only strings are tested.
QTEST_APPLESS_MAIN(TestAjusteTexto)
#include "tst_ajustetexto.moc"
