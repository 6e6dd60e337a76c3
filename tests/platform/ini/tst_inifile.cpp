/*
 * Checks how IniFile reads settings bytes: lookup that ignores case, comments only at the start of
 * a line, values taken literally to the line end, and the choice between UTF-8 and Windows-1252
 * decoding. Each data row is parsed from memory with IniFile::parse and looked up with value.
 * value returns an empty optional when the key is absent, so presence and content are checked
 * apart. A second test compares IniFile::decode with Qt's Windows-1252 decoder, and a last one
 * reads a real file through IniFile::load to cover the report of a missing file.
 */
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    // The bytes as a Windows program writes them, and what one key reads.
    void readsAsWindowsDoes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("expected");

        const QString bd = QStringLiteral("bd"), dados = QStringLiteral("dadosbanco");
        const QString nome = QStringLiteral("nome"), senha = QStringLiteral("senha");
        // Section and key names match without regard to case; the Windows-1252 key name row shows
        // that this holds for accented letters too.
        QTest::newRow("section in capitals")
            << QByteArray("[BD]\nnome=loja\n") << bd << nome << true << "loja";
        QTest::newRow("key in capitals, asked in mixed case")
            << QByteArray("[bd]\nNOME=loja\n") << QStringLiteral("Bd") << QStringLiteral("nOmE") << true
            << "loja";
        // Apart from the C++ escapes, the file holds single backslashes, and the value keeps every
        // one, the final one too; no escape sequence is read.
        QTest::newRow("backslashes are plain characters")
            << QByteArray("[dadosbanco]\nsenha=C:\\novo\\t\\x41\\\n") << dados << senha << true
            << "C:\\novo\\t\\x41\\";
        QTest::newRow("semicolon and hash inside a value")
            << QByteArray("[dadosbanco]\nsenha=Ab;c\\d#1\n") << dados << senha << true << "Ab;c\\d#1";
        // ; and # start a comment only as the first non-blank character of a line, so here the
        // value runs to the end of the line.
        QTest::newRow("text after the value is part of it")
            << QByteArray("[dadosbanco]\nsenha=abc ;antiga\n") << dados << senha << true << "abc ;antiga";
        QTest::newRow("comment lines, indented too")
            << QByteArray("[dadosbanco]\n;senha=a\n   # senha=b\n\t;senha=c\nsenha=d\n") << dados << senha
            << true << "d";
        QTest::newRow("a commented key is absent")
            << QByteArray("[dadosbanco]\n; senha=a\n#senha=b\n") << dados << senha << false << "";
        // Blanks and tabs around the section name, the key and the value are trimmed, while the
        // blank inside p w stays.
        QTest::newRow("blanks around names and value")
            << QByteArray("  [ dadosbanco ]  \n  senha \t=  p w \t\n") << dados << senha << true << "p w";
        QTest::newRow("CR LF line ends")
            << QByteArray("[bd]\r\nhost=a\r\n[dadosbanco]\r\nsenha=Ab;c\\d#1\r\nporta=1\r\n") << dados
            << senha << true << "Ab;c\\d#1";
        // A lone CR also ends a line, so nome and host are two keys and nome reads x.
        QTest::newRow("bare CR line ends")
            << QByteArray("[bd]\rnome=x\rhost=y\r") << bd << nome << true << "x";
        QTest::newRow("empty value is present")
            << QByteArray("[dadosbanco]\nsenha=\n") << dados << senha << true << "";
        QTest::newRow("key of another section")
            << QByteArray("[bd]\nsenha=usuario\n[dadosbanco]\nlogin=r\n") << dados << senha << false << "";
        // Keys before the first section belong to no section and cannot be found.
        QTest::newRow("key before any section") << QByteArray("nome=x\n[bd]\n") << bd << nome << false << "";
        QTest::newRow("first key of a name wins")
            << QByteArray("[bd]\nnome=a\nNome=b\n") << bd << nome << true << "a";
        // The second [BD] is the same section once case is ignored, and its keys are ignored too,
        // so nome is absent although it appears.
        QTest::newRow("only the first section of a name counts")
            << QByteArray("[bd]\nhost=h\n[outra]\n[BD]\nnome=b\n") << bd << nome << false << "";
        QTest::newRow("enclosing double quotes dropped")
            << QByteArray("[bd]\nnome=\" a b \"\n") << bd << nome << true << " a b ";
        QTest::newRow("enclosing single quotes dropped")
            << QByteArray("[bd]\nnome='x'\n") << bd << nome << true << "x";
        // Quotes are dropped only when the same kind opens and closes the value.
        QTest::newRow("unmatched quote kept")
            << QByteArray("[bd]\nnome=\"x'\n") << bd << nome << true << "\"x'";
        QTest::newRow("equals sign inside the value")
            << QByteArray("[bd]\nnome=a=b\n") << bd << nome << true << "a=b";
        QTest::newRow("line without equals sign") << QByteArray("[bd]\nnome\n") << bd << nome << false << "";
        // Bytes that are not valid UTF-8 are read as Windows-1252, one character per byte.
        QTest::newRow("Windows-1252 letters") << QByteArray("[bd]\nnome=Com\xe9rcio Concei\xe7\xe3o\n") << bd
                                              << nome << true << QStringLiteral("Comércio Conceição");
        QTest::newRow("Windows-1252 in the 0x80-0x9F range")
            << QByteArray("[bd]\nnome=\x80 \x93x\x94 \x9f \x81\n") << bd << nome << true
            << QStringLiteral("€ “x” Ÿ \u0081");
        QTest::newRow("Windows-1252 key name")
            << QByteArray("[op\xe7\xf5"
                          "es]\nA\xc7\xc3O=1\n")
            << QStringLiteral("OPÇÕES") << QStringLiteral("ação") << true << "1";
        // Valid UTF-8 input is decoded as UTF-8, with or without a leading byte-order mark.
        QTest::newRow("UTF-8") << QByteArray("[bd]\nnome=Padaria S\xc3\xa3o Jo\xc3\xa3o \xe2\x82\xac\n") << bd
                               << nome << true << QStringLiteral("Padaria São João €");
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xef\xbb\xbf[bd]\r\nnome=a\xc3\xa7\r\n")
                                                      << bd << nome << true << QStringLiteral("aç");
        // A lead byte with no continuation makes the input invalid UTF-8, so 0xC3 is read as its
        // Windows-1252 letter.
        QTest::newRow("UTF-8 cut off at the end is Windows-1252")
            << QByteArray("[bd]\nnome=caf\xc3") << bd << nome << true << QStringLiteral("cafÃ");
        // The explicit length 16 keeps the leading NUL byte, which would otherwise end the array
        // at once; such input must still parse and find nothing.
        QTest::newRow("garbage") << QByteArray("\x00\xff[[[bd\n=\n\xfe===\n", 16) << bd << nome << false
                                 << "";
    }

    void readsAsWindowsDoes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, expected);
        // An absent key gives an empty optional, which differs from a present key with an empty
        // value.
        const std::optional<QString> value = IniFile::parse(bytes).value(section, key);
        QCOMPARE(value.has_value(), present);
        if (present)
            QCOMPARE(*value, expected);
    }

    // Our own table against ICU's, where Qt has ICU: every byte but the five that
    // Windows-1252 leaves undefined.
    void windows1252MatchesIcu()
    {
        QStringDecoder icu("windows-1252");
        if (!icu.isValid())
            QSKIP("Qt without ICU: no second Windows-1252 table to compare with");
        QByteArray all;
        // Each byte must give exactly one character, so index b of both results belongs to byte b.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString ours = IniFile::decode(all);
        const QString theirs = icu(all);
        QCOMPARE(ours.size(), 256);
        QCOMPARE(theirs.size(), 256);
        for (int b = 0; b < 256; ++b) {
            if (b == 0x81 || b == 0x8d || b == 0x8f || b == 0x90 || b == 0x9d)
                continue;
            // A failing byte is reported in hex.
            QVERIFY2(ours.at(b) == theirs.at(b), qPrintable(QString::number(b, 16)));
        }
    }

    void loadsAFileAndTellsWhetherItExists()
    {
        // The directory and everything in it are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arquivo.ini"));
        // Starting from true proves that load itself reports the missing file.
        bool exists = true;
        QVERIFY(!IniFile::load(path, &exists).value(QStringLiteral("bd"), QStringLiteral("nome")));
        QVERIFY(!exists);

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CR LF line ends, capital names and one Windows-1252 byte, which the same rules as parse
        // must read back.
        file.write("[BD]\r\nNome=Conceic\xe3o\r\n");
        file.close();
        QCOMPARE(IniFile::load(path, &exists).value(QStringLiteral("bd"), QStringLiteral("nome")),
                 std::optional<QString>(QStringLiteral("Conceicão")));
        QVERIFY(exists);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
