/*
 * Exercises FilterExpression, which is parsed from text, bound to a list of typed columns with a
 * case sensitivity, and then matched against a row of values given in column order. Errors are
 * FilterError values whose position counts characters from 1. narrows() tells whether a new
 * filter's rows are sure to be a subset of an older one's, which lets a list's search keep
 * filtering its current rows as the user types. The fixed columns and row below are shared by
 * every test, and the default locale is set to Brazilian Portuguese before any of them run.
 */
#include "platform/data/FilterExpression.h"

#include <QLocale>
#include <QTest>

namespace {
// The order here must match the values in row: a column's index is where its value is read from.
// obs is left null so that null handling can be tested.
const QList<FilterExpression::Column> columns = {
    {QStringLiteral("nomecidade"), Field::Kind::String}, {QStringLiteral("uf"), Field::Kind::String},
    {QStringLiteral("codcidade"), Field::Kind::Integer}, {QStringLiteral("ativo"), Field::Kind::Boolean},
    {QStringLiteral("datacad"), Field::Kind::Date},      {QStringLiteral("valor"), Field::Kind::Float},
    {QStringLiteral("obs"), Field::Kind::Memo},
};
const QList<QVariant> row = {QStringLiteral("Alta Floresta D'Oeste"),
                             QStringLiteral("RO"),
                             5,
                             true,
                             QDate(2024, 3, 1),
                             10.5,
                             QVariant()};
} // namespace

class TestFilterExpression : public QObject
{
    Q_OBJECT

private slots:
    // Under this locale "29/02/2024" is read as day/month/year.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void matches_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("expected");
        // A quote inside a literal is doubled, as in SQL.
        QTest::newRow("quote doubled") << "nomecidade = 'Alta Floresta D''Oeste'" << false << true;
        // The literal may follow "like" with no blank in between.
        QTest::newRow("like without blank") << "nomecidade like'%D''Oeste%'" << false << true;
        QTest::newRow("like is case-sensitive") << "nomecidade like'%floresta%'" << false << false;
        QTest::newRow("like case-insensitive") << "nomecidade like'%floresta%'" << true << true;
        // "_" matches exactly one character, so "Alta_Floresta%e" matches the blank and the final
        // "e", while "R_O" cannot match the two letters of "RO".
        QTest::newRow("like underscore") << "nomecidade LIKE 'Alta_Floresta%e'" << false << true;
        QTest::newRow("like underscore needs one") << "uf like 'R_O'" << false << false;
        // The column name binds whatever its case ("UF" finds uf); only the value comparison
        // follows the chosen sensitivity.
        QTest::newRow("equals is case-sensitive") << "UF = 'ro'" << false << false;
        QTest::newRow("equals case-insensitive") << "UF = 'ro'" << true << true;
        QTest::newRow("and") << "uf = 'RO' and codcidade > 3" << false << true;
        // uf = 'MT' is false, but codcidade >= 5 is true for 5 and "not ativo = false" is true, so
        // the whole filter is true.
        QTest::newRow("or with parentheses")
            << "uf = 'MT' or (codcidade >= 5 and not ativo = false)" << false << true;
        QTest::newRow("parentheses bind") << "(uf = 'MT' or uf = 'RO') and codcidade <> 5" << false << false;
        // "and" binds tighter than "or": this reads as 'RO' or ('MT' and 9), which is true;
        // grouping the or first would give (true) and codcidade = 9, which is false.
        QTest::newRow("and before or") << "uf = 'RO' or uf = 'MT' and codcidade = 9" << false << true;
        QTest::newRow("true") << "true" << false << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("not") << "not (uf = 'RO')" << false << false;
        // An integer column can be compared with a decimal literal: 5 < 5.5.
        QTest::newRow("decimal") << "codcidade < 5.5 and valor >= 10.5" << false << true;
        QTest::newRow("date iso") << "datacad = '2024-03-01'" << false << true;
        QTest::newRow("date local") << "datacad > '29/02/2024'" << false << true;
        QTest::newRow("boolean field") << "ativo" << false << true;
        QTest::newRow("boolean literal") << "ativo = false" << false << false;
        // like on a number compares its text, here "5".
        QTest::newRow("like on a number") << "codcidade like'%5%'" << false << true;
        // "%%" matches any text, but a null value still fails the test.
        QTest::newRow("like only percents") << "nomecidade like'%%'" << false << true;
        QTest::newRow("like only percents, null") << "obs like'%%'" << false << false;
        QTest::newRow("like accented, case ignored") << "nomecidade like'%D''OESTE%'" << true << true;
        // A pattern longer than the value "RO" cannot match even with case ignored.
        QTest::newRow("like, text longer than the field") << "uf like'%ROO%'" << true << false;
        // A comparison with a null field is plain false for both = and <>, so neither side of the
        // or matches.
        QTest::newRow("null field compares false") << "obs = 'x' or obs <> 'x'" << false << false;
        // A comparison with the literal null tests for null instead: obs is null and uf is not.
        QTest::newRow("null literal") << "obs = null and uf <> null" << false << true;
        QTest::newRow("blank text matches all") << "   " << false << true;
        // Exactly MaxNesting parentheses, or MaxNesting nots, are still accepted; one more fails
        // in errors_data.
        const int limit = FilterExpression::MaxNesting;
        QTest::newRow("parentheses at the limit")
            << QString(limit, '(') + "uf = 'RO'" + QString(limit, ')') << false << true;
        QTest::newRow("not at the limit") << QString("not ").repeated(limit) + "ativo" << false << true;
        // 200000-term chains of or or of and are not counted as nesting, so they neither reach the
        // limit nor run out of stack. The and chain is false because its last term is false.
        QTest::newRow("long or chain")
            << QString("uf = 'MT' or ").repeated(200000) + "uf = 'RO'" << false << true;
        QTest::newRow("long and chain")
            << QString("ativo and ").repeated(200000) + "uf = 'MT'" << false << false;
        // The int64 extremes are still read as literals; one beyond either end fails in
        // errors_data.
        QTest::newRow("largest whole number") << "codcidade < 9223372036854775807" << false << true;
        QTest::newRow("smallest whole number") << "codcidade > -9223372036854775808" << false << true;
    }
    void matches()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, expected);
        FilterExpression e = FilterExpression::parse(filter);
        e.bind(columns, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        QCOMPARE(e.matches(row), expected);
    }

    // Positions count from 1. For example, in "nomecidade = 'abc" the unclosed quote is the 14th
    // character; an error found at the end of the text points one past its last character, as with
    // "uf = 'RO' and", which has 13 characters and gets 14. Nesting errors point at the first
    // parenthesis or "not" past the limit: the (limit+1)th "not " starts at 4*limit+1.
    void errors_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("position");
        QTest::newRow("open quote") << "nomecidade = 'abc" << 14;
        QTest::newRow("dangling and") << "uf = 'RO' and" << 14;
        QTest::newRow("missing parenthesis") << "(uf = 'RO'" << 11;
        QTest::newRow("double equals") << "uf == 'RO'" << 5;
        QTest::newRow("statement separator") << "uf = 'RO'; drop table cidade" << 10;
        QTest::newRow("no operator") << "'RO' uf" << 6;
        QTest::newRow("unknown field") << "cidade = 'x'" << 1;
        QTest::newRow("literal not a number") << "codcidade = 'abc'" << 13;
        const int limit = FilterExpression::MaxNesting;
        QTest::newRow("parentheses past the limit")
            << QString(limit + 1, '(') + "true" + QString(limit + 1, ')') << limit + 1;
        QTest::newRow("20000 parentheses") << QString(20000, '(') + "true" + QString(20000, ')') << limit + 1;
        QTest::newRow("not past the limit") << QString("not ").repeated(20000) + "ativo" << 4 * limit + 1;
        QTest::newRow("whole number overflows") << "codcidade = 99999999999999999999" << 13;
        QTest::newRow("negative number overflows") << "codcidade > -9223372036854775809" << 13;
        // "valor < " takes 8 characters, so the oversized decimal starts at 9.
        QTest::newRow("decimal overflows") << "valor < " + QString(400, '9') + ".5" << 9;
    }
    void errors()
    {
        QFETCH(QString, filter);
        QFETCH(int, position);
        try {
            FilterExpression e = FilterExpression::parse(filter);
            e.bind(columns, Qt::CaseSensitive);
            QFAIL("no error");
        } catch (const FilterError& e) {
            QCOMPARE(e.position(), position);
            // The message must name the position, or else mention the field ("campo"), as an
            // unknown column does.
            QVERIFY2(e.message().contains(QString::number(position)) ||
                         e.message().contains(QLatin1String("campo")),
                     qPrintable(e.message()));
        }
    }

    // A filter narrows another when its rows are sure to be among the other's; typing on in a
    // list's search must be seen as narrowing, anything else must not.
    void narrows_data()
    {
        // Both filters are bound with their own case sensitivity, and the result is
        // after.narrows(before).
        QTest::addColumn<QString>("wider");
        QTest::addColumn<bool>("widerCaseInsensitive");
        QTest::addColumn<QString>("narrower");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<bool>("expected");
        const QString like = QStringLiteral("nomecidade like'%%1%'");
        // An empty earlier filter matched every row, so any filter narrows it, while clearing the
        // text (row "cleared") never narrows.
        QTest::newRow("no filter before") << "" << true << like.arg("a") << true << true;
        QTest::newRow("typed on") << like.arg("ab") << true << like.arg("abc") << true << true;
        QTest::newRow("typed in front") << like.arg("ab") << true << like.arg("xab") << true << true;
        QTest::newRow("same text") << like.arg("ab") << true << like.arg("ab") << true << true;
        // "ab" to "ABC" narrows only when case is ignored; when case counts, the new rows need not
        // contain "ab". A change of case mode in either direction is never narrowing.
        QTest::newRow("other case, case ignored")
            << like.arg("ab") << true << like.arg("ABC") << true << true;
        QTest::newRow("other case, case counts")
            << like.arg("ab") << false << like.arg("ABC") << false << false;
        QTest::newRow("deleted a letter") << like.arg("abc") << true << like.arg("ab") << true << false;
        QTest::newRow("changed a letter") << like.arg("ab") << true << like.arg("ac") << true << false;
        QTest::newRow("cleared") << like.arg("ab") << true << "" << true << false;
        QTest::newRow("other column") << like.arg("ab") << true << "uf like'%abc%'" << true << false;
        QTest::newRow("case ignored, then not")
            << like.arg("ab") << true << like.arg("abc") << false << false;
        QTest::newRow("case counted, then not")
            << like.arg("ab") << false << like.arg("abc") << true << false;
        // A typed "_" or "%" becomes a wildcard, so the new text no longer contains the old one
        // literally; the pattern must also have a leading "%", as "ab%" to "abc%" shows.
        QTest::newRow("wildcard typed") << like.arg("ab") << true << like.arg("ab_") << true << false;
        QTest::newRow("percent typed") << like.arg("ab") << true << like.arg("a%b") << true << false;
        QTest::newRow("no leading percent")
            << "nomecidade like 'ab%'" << true << "nomecidade like 'abc%'" << true << false;
        // Under "or", each term must narrow its matching term; dropping a term is refused.
        QTest::newRow("or, every term typed on")
            << "nomecidade like'%ab%' or uf like'%ab%'" << true << "nomecidade like'%abc%' or uf like'%abc%'"
            << true << true;
        QTest::newRow("or, a term dropped")
            << "nomecidade like'%ab%' or uf like'%ab%'" << true << "nomecidade like'%abc%'" << true << false;
        QTest::newRow("advanced search, two words")
            << "(nomecidade like'%ana%' or uf like'%ana%') and (nomecidade like'%r%' or uf like'%r%')" << true
            << "(nomecidade like'%ana%' or uf like'%ana%') and (nomecidade like'%ru%' or uf like'%ru%')"
            << true << true;
        // The rows fix that narrows() pairs terms of the same shape: a like term may grow, other
        // terms must stay the same, and a filter with an extra "and" group is not seen as
        // narrowing.
        QTest::newRow("advanced search, a word added")
            << "(nomecidade like'%ana%' or uf like'%ana%')" << true
            << "(nomecidade like'%ana%' or uf like'%ana%') and (nomecidade like'%r%' or uf like'%r%')" << true
            << false;
        QTest::newRow("and, the other term alike") << "uf = 'MT' and nomecidade like'%ab%'" << true
                                                   << "uf = 'MT' and nomecidade like'%abc%'" << true << true;
        QTest::newRow("and, the other term changed")
            << "uf = 'MT' and nomecidade like'%ab%'" << true << "uf = 'RO' and nomecidade like'%abc%'" << true
            << false;
        // Under "not", a longer pattern matches more rows, so it is refused.
        QTest::newRow("under not") << "not nomecidade like'%ab%'" << true << "not nomecidade like'%abc%'"
                                   << true << false;
        // Terms other than like narrow only when they are identical; "codcidade > 4" is refused
        // although its rows are among those of "> 3".
        QTest::newRow("same comparison") << "codcidade > 3" << false << "codcidade > 3" << false << true;
        QTest::newRow("other comparison") << "codcidade > 3" << false << "codcidade > 4" << false << false;
        QTest::newRow("like on a number")
            << "codcidade like'%5%'" << false << "codcidade like'%50%'" << false << true;
    }
    void narrows()
    {
        QFETCH(QString, wider);
        QFETCH(bool, widerCaseInsensitive);
        QFETCH(QString, narrower);
        QFETCH(bool, caseInsensitive);
        QFETCH(bool, expected);
        FilterExpression before = FilterExpression::parse(wider);
        before.bind(columns, widerCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        FilterExpression after = FilterExpression::parse(narrower);
        after.bind(columns, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        QCOMPARE(after.narrows(before), expected);
    }

    // "like" on a date compares the text it formats: under another locale the rows differ.
    void narrowsOnlyUnderTheSameLocale()
    {
        // Both filters match rows by the date's formatted text, which depends on the locale in
        // force when a filter is bound.
        FilterExpression before = FilterExpression::parse(QStringLiteral("datacad like'%03%'"));
        before.bind(columns, Qt::CaseInsensitive);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        FilterExpression after = FilterExpression::parse(QStringLiteral("datacad like'%03/%'"));
        after.bind(columns, Qt::CaseInsensitive);
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // after was bound under en-US and before under pt-BR, so the two are not comparable.
        QVERIFY(!after.narrows(before));
        // Binding again under pt-BR makes the locales match, and "%03/%" then narrows "%03%".
        after.bind(columns, Qt::CaseInsensitive);
        QVERIFY(after.narrows(before));
    }
};

QTEST_GUILESS_MAIN(TestFilterExpression)
#include "tst_filterexpression.moc"
