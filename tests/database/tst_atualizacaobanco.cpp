/*
 * Checks the built-in list of database update scripts: how many items it holds, what text sits at
 * chosen versions, that the resource folder holds only files the list can load, that each script's
 * SHA-256 matches a pinned table, and that the statement splitter finds one statement per
 * terminated line. initTestCase loads the embedded list once into m_lista and caches every
 * script's joined text in m_scripts, indexed by version, for the later tests to read. The last
 * test builds its own TAtualizacaoBanco to check how items are added, replaced and joined.
 */
#include "database/StatementSplitter.h"
#include "database/uSQLBanco.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

// Every slot after initTestCase reads m_lista and m_scripts, which initTestCase fills before any
// test function runs.
class TestAtualizacaoBanco : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void listHasEveryVersion();
    void itemsAtTheirVersions_data();
    void itemsAtTheirVersions();
    void resourceFolderHoldsOnlyListItems();
    void publishedItemsNeverChange();
    void everyScriptSplitsIntoStatements();
    void collectionKeepsOrderAndCopies();

private:
    // Holds the embedded list; no test after initTestCase changes it.
    TAtualizacaoBanco m_lista;
    // Joined text of each item, indexed by version; an empty string marks a version that has no
    // script.
    QStringList m_scripts;
};

void TestAtualizacaoBanco::initTestCase()
{
    // carregarListaEmbutida must run before TotasAtualizacoes, because a fresh TAtualizacaoBanco
    // starts with no items, as collectionKeepsOrderAndCopies shows.
    m_lista.carregarListaEmbutida();
    m_scripts = m_lista.TotasAtualizacoes();
}

void TestAtualizacaoBanco::listHasEveryVersion()
{
    const TSqlS& lista = m_lista.ListaAtualizacoes();
    // The item count and the cached texts must agree; the checksum table's count line pins the
    // same number.
    QCOMPARE(lista.Count(), 1502);
    QCOMPARE(m_scripts.size(), 1502);
    // The list points back to the TAtualizacaoBanco that holds it.
    QCOMPARE(lista.owner(), &m_lista);
    for (int v = 0; v < lista.Count(); ++v)
        QCOMPARE(lista.GetSQLBanco(v).VarsaoBanco(), 0);
    // Item 0 carries exactly one observation, VIEW.
    QCOMPARE(lista.GetSQLBanco(0).Observacoes(), QStringList{"VIEW"});
}

void TestAtualizacaoBanco::itemsAtTheirVersions_data()
{
    // Each row pairs a version with text its script must contain; the row with an empty trecho
    // expects the script at that version to be empty.
    QTest::addColumn<int>("versao");
    QTest::addColumn<QString>("trecho");
    QTest::newRow("views and precosiguais") << 0 << "create table if not exists precosiguais";
    QTest::newRow("form settings and sort orders") << 3 << "create table if not exists ordenacaocampo";
    QTest::newRow("history and permissions") << 142 << "create table if not exists permissaofuncionario";
    QTest::newRow("reports") << 400 << "create table if not exists relatorioordenacao";
    QTest::newRow("executavel") << 640 << "create table if not exists executavel";
    QTest::newRow("sort field list widened") << 700 << "alter column ordenacao type varchar(255)";
    QTest::newRow("operacaoadm") << 1091 << "create table if not exists operacaoadm";
    QTest::newRow("iFood") << 1154 << "alter table entrega add column if not exists codpolling integer";
    QTest::newRow("one polling row per order") << 1155 << "create unique index if not exists";
    // The doubled quote is SQL escaping inside a string literal, so it is matched as written in
    // the script, not as stored in the table.
    QTest::newRow("municipalities") << 1200 << "('Alta Floresta D''Oeste', 'RO', 1100015, 'Norte')";
    QTest::newRow("company setting") << 1500 << "exibircodalternativoapedidorapido boolean default false";
    QTest::newRow("iFood event inbox") << 1501 << "create table if not exists ifood_evento";
    QTest::newRow("empty") << 1 << "";
}

void TestAtualizacaoBanco::itemsAtTheirVersions()
{
    QFETCH(int, versao);
    QFETCH(QString, trecho);
    // QString::contains with an empty string is true for any script, so an empty trecho checks for
    // an empty script instead.
    if (trecho.isEmpty())
        QVERIFY(m_scripts.at(versao).isEmpty());
    else
        QVERIFY2(m_scripts.at(versao).contains(trecho), qPrintable(m_scripts.at(versao).left(200)));
}

void TestAtualizacaoBanco::resourceFolderHoldsOnlyListItems()
{
    // A file named outside the list's range would be silently left out of it.
    static const QRegularExpression item(QStringLiteral("^([0-9]{4})\\.(sql|obs)$"));
    // Every file except count must be a four-digit version plus .sql or .obs, below the list size:
    // with 1502 items, 0700.sql passes and 1502.sql fails.
    const QStringList files = QDir(TAtualizacaoBanco::pastaRecursos()).entryList(QDir::Files);
    // The count file must be present besides the item files.
    QVERIFY(files.contains(QStringLiteral("count")));
    for (const QString& f : files) {
        if (f == QLatin1String("count"))
            continue;
        const QRegularExpressionMatch m = item.match(f);
        QVERIFY2(m.hasMatch(), qPrintable(f));
        QVERIFY2(m.captured(1).toInt() < m_scripts.size(), qPrintable(f));
    }
}

void TestAtualizacaoBanco::publishedItemsNeverChange()
{
    // The table named by the QV_CHECKSUMS_FILE macro holds lines of the form "version hash" or
    // "count N"; lines starting with # are skipped.
    QFile table(QStringLiteral(QV_CHECKSUMS_FILE));
    QVERIFY(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QMap<int, QByteArray> pinned;
    // Stays -1 when the table has no count line, so the comparison below fails.
    int pinnedCount = -1;
    for (const QByteArray& raw : table.readAll().split('\n')) {
        const QList<QByteArray> parts = raw.trimmed().split(' ');
        // A line that does not split into exactly two space-separated fields is dropped without
        // notice, e.g. "12 abc def".
        if (parts.size() != 2 || raw.startsWith('#'))
            continue;
        if (parts[0] == "count")
            pinnedCount = parts[1].toInt();
        else
            pinned.insert(parts[0].toInt(), parts[1]);
    }
    QCOMPARE(m_scripts.size(), pinnedCount);
    for (int v = 0; v < m_scripts.size(); ++v) {
        // An empty script is recorded as the word empty, and a version missing from the table also
        // reads as empty, so the table needs lines only for non-empty scripts.
        const QByteArray actual =
            m_scripts.at(v).isEmpty()
                ? QByteArray("empty")
                : QCryptographicHash::hash(m_scripts.at(v).toUtf8(), QCryptographicHash::Sha256).toHex();
        const QByteArray want = pinned.value(v, "empty");
        // Any edit to a published script changes its hash and fails here, naming the version and
        // both values.
        QVERIFY2(actual == want,
                 qPrintable(QStringLiteral("item %1 is %2, pinned %3")
                                .arg(v)
                                .arg(QString::fromLatin1(actual), QString::fromLatin1(want))));
    }
}

void TestAtualizacaoBanco::everyScriptSplitsIntoStatements()
{
    // The built-in scripts end each statement with ";" at the end of a line, and the
    // splitter must find exactly those.
    for (int v = 0; v < m_scripts.size(); ++v) {
        // An empty version has no statements and would fail the ends > 0 check.
        if (m_scripts.at(v).isEmpty())
            continue;
        // Counts the item's stored lines that end in ';' and are not -- comments; a line with
        // spaces after the ';' is not counted.
        int ends = 0;
        for (const QString& line : m_lista.ListaAtualizacoes().GetSQLBanco(v).SQL())
            ends +=
                line.endsWith(QLatin1Char(';')) && !line.trimmed().startsWith(QLatin1String("--")) ? 1 : 0;
        // A non-empty script without a terminated line fails here, naming its version.
        QVERIFY2(ends > 0, qPrintable(QString::number(v)));
        // The splitter works on the joined text, so its statement count must equal the line count
        // above.
        QCOMPARE(StatementSplitter::split(m_scripts.at(v)).size(), ends);
    }
}

void TestAtualizacaoBanco::collectionKeepsOrderAndCopies()
{
    // A fresh TAtualizacaoBanco starts empty.
    TAtualizacaoBanco banco;
    TSqlS& lista = banco.ListaAtualizacoes();
    QCOMPARE(lista.Count(), 0);
    QStringList linhas{"select 1;", "select 2"};
    // Add returns the new item; setSQL stores the lines given.
    lista.Add().setSQL(linhas);
    lista.Add();
    // Appending to linhas after setSQL must not reach item 0: the expected text below still ends
    // at "select 2".
    linhas << "select 3";
    TSql item;
    item.setSQL({"select 4"});
    item.setObservacoes({"nota"});
    // Replaces the still-empty item 1 with both the lines and the observations of item.
    lista.SetSQLBanco(1, item);
    // TotasAtualizacoes joins each item's lines with '\n', in list order.
    QCOMPARE(banco.TotasAtualizacoes(), (QStringList{"select 1;\nselect 2", "select 4"}));
    QCOMPARE(lista.GetSQLBanco(1).Observacoes(), QStringList{"nota"});
    // Item 0 got only SQL, so its observations stay empty.
    QVERIFY(lista.SQLBanco(0).Observacoes().isEmpty());
}

QTEST_GUILESS_MAIN(TestAtualizacaoBanco)
#include "tst_atualizacaobanco.moc"
