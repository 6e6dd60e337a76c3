/*
 * Runs FilterExpression on fixed valid filters, on random joins of tokens, on mutated valid
 * filters and on very deep or very large inputs. exercise() is the single check used by all the
 * loops: it tries each text under both case sensitivities and, when the text is accepted, compares
 * its results on the three test rows with those of its negation. The seed and the iteration count
 * can be set from the environment, and the seed is printed, so a failing run can be repeated.
 */
#include "platform/data/FilterExpression.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QTest>
#include <limits>

// Random and mutated filter texts: each one either parses, binds and evaluates, or fails with a
// FilterError that points inside the text; nothing else escapes, crashes or runs away. Built with
// -DQV_ASAN=ON this also watches for overflows and undefined behaviour.
namespace {

// Ten columns, adding date-time, time and 64-bit kinds to those of the main test; each row below
// gives its values in this order.
const QList<FilterExpression::Column> columns = {
    {QStringLiteral("nomecidade"), Field::Kind::String}, {QStringLiteral("uf"), Field::Kind::String},
    {QStringLiteral("codcidade"), Field::Kind::Integer}, {QStringLiteral("ativo"), Field::Kind::Boolean},
    {QStringLiteral("datacad"), Field::Kind::Date},      {QStringLiteral("valor"), Field::Kind::Float},
    {QStringLiteral("obs"), Field::Kind::Memo},          {QStringLiteral("alterado"), Field::Kind::DateTime},
    {QStringLiteral("hora"), Field::Kind::Time},         {QStringLiteral("total"), Field::Kind::Largeint},
};

// Row 0 holds ordinary values, with the wildcard characters themselves in obs and the largest
// qlonglong in total. Row 1 is all invalid QVariants, that is nulls. Row 2 holds empty or invalid
// values of each type and the minimums, including -0.0 and 4000 literal percent signs in obs.
const QList<QList<QVariant>> rows = {
    {QStringLiteral("Alta Floresta D'Oeste"), QStringLiteral("RO"), 5, true, QDate(2024, 3, 1), 10.5,
     QStringLiteral("%_'"), QDateTime(QDate(2024, 3, 1), QTime(12, 0)), QTime(8, 30),
     std::numeric_limits<qlonglong>::max()},
    {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
     QVariant(), QVariant()},
    {QString(), QStringLiteral("ç"), std::numeric_limits<int>::min(), false, QDate(), -0.0,
     QString(4000, '%'), QDateTime(), QTime(), std::numeric_limits<qlonglong>::min()},
};

// The language's words and signs, and the odd ones out.
const QStringList pieces = {"nomecidade",
                            "UF",
                            "codcidade",
                            "ativo",
                            "datacad",
                            "valor",
                            "obs",
                            "alterado",
                            "hora",
                            "total",
                            "semcampo",
                            "and",
                            "OR",
                            "not",
                            "like",
                            "true",
                            "False",
                            "null",
                            "=",
                            "<>",
                            "<",
                            ">",
                            "<=",
                            ">=",
                            "==",
                            "!=",
                            "(",
                            ")",
                            "((",
                            "))",
                            "'",
                            "''",
                            "'%a_b%'",
                            "'%'",
                            "'2024-03-01'",
                            "'29/02/2024'",
                            "'2024-03-01T12:00:00'",
                            "'08:30:00'",
                            "'x''y'",
                            "'RO'",
                            "0",
                            "-1",
                            "5.5",
                            "-.5",
                            ".5",
                            "1.2.3",
                            "-",
                            ".",
                            "99999999999999999999",
                            "9223372036854775807",
                            "-9223372036854775808",
                            "1e5",
                            "%",
                            "_",
                            ";",
                            "\"",
                            "\\",
                            "*",
                            ",",
                            " ",
                            "\t",
                            "\n",
                            "ç",
                            "Ⅻ",
                            "١٢",
                            "²",
                            "😀",
                            QString(QChar(0xD800)),
                            QString(QChar(0)),
                            QString(QChar(0xFEFF)),
                            QString(QChar(0x00A0))};

// Each entry must parse to a non-empty expression, and the mutation loop starts from one of them.
const QStringList validFilters = {
    "nomecidade = 'Alta Floresta D''Oeste'",
    "nomecidade like'%D''Oeste%'",
    "(nomecidade like'%ana%' or uf like'%ana%') and (nomecidade like'%rua%' or uf like'%rua%')",
    "uf = 'MT' or (codcidade >= 5 and not ativo = false)",
    "codcidade < 5.5 and valor >= 10.5 and total > -1",
    "datacad > '29/02/2024' or alterado <= '2024-03-01T12:00:00' or hora = '08:30:00'",
    "obs = null and uf <> null",
    "not (true) or false",
    "ativo",
};

QRandomGenerator generator()
{
    // The fixed default seed makes every run draw the same texts unless QV_FUZZ_SEMENTE sets
    // another.
    const quint32 seed = qEnvironmentVariableIsSet("QV_FUZZ_SEMENTE")
                             ? quint32(qEnvironmentVariableIntValue("QV_FUZZ_SEMENTE"))
                             : 20240612u;
    qInfo("seed %u", seed);
    return QRandomGenerator(seed);
}

int iterations(int fallback)
{
    // qEnvironmentVariableIntValue gives 0 for a value that is not a number, so a bad
    // QV_FUZZ_ITERACOES runs no iterations.
    return qEnvironmentVariableIsSet("QV_FUZZ_ITERACOES") ? qEnvironmentVariableIntValue("QV_FUZZ_ITERACOES")
                                                          : fallback;
}

// The rows the text matches, one bit each, per case sensitivity; throws FilterError.
QList<bool> outcome(const QString& text, Qt::CaseSensitivity cs)
{
    FilterExpression e = FilterExpression::parse(text);
    e.bind(columns, cs);
    QList<bool> matched;
    // One entry per row of rows, in the same order, so two outcomes can be compared position by
    // position.
    for (const QList<QVariant>& row : rows)
        matched << e.matches(row);
    return matched;
}

// Takes the list by value and returns a copy with every entry flipped.
QList<bool> negated(QList<bool> matched)
{
    for (bool& m : matched)
        m = !m;
    return matched;
}

// Either every step works and "not (text)" answers the opposite on every row, or the text
// fails with a message about a place inside it.
void exercise(const QString& text)
{
    // Each case sensitivity is checked on its own: a text may fail under one and pass under the
    // other.
    for (const Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        QList<bool> matched;
        try {
            matched = outcome(text, cs);
        } catch (const FilterError& e) {
            QVERIFY2(!e.message().isEmpty(), qPrintable(text));
            // The upper bound is size + 1 because an error at the end of the text points one past
            // its last character.
            QVERIFY2(e.position() >= 0 && e.position() <= text.size() + 1, qPrintable(e.message()));
            // A rejected text gets no negation check.
            continue;
        }
        // Blank text is skipped: it matches every row, and wrapping it would leave nothing inside
        // the parentheses. For the other texts the flip holds only because a null comparison gives
        // plain false, as in row 1.
        if (!text.trimmed().isEmpty())
            QCOMPARE(outcome("not (" + text + ")", cs), negated(matched));
    }
}

QString randomText(QRandomGenerator& rng)
{
    QString text;
    // bounded's upper end is exclusive, so a text has 1 to 39 pieces.
    const int n = rng.bounded(1, 40);
    for (int i = 0; i < n; ++i) {
        // A blank follows a piece two times in three, so pieces often glue together, as in
        // "like'%'".
        if (i && rng.bounded(3))
            text += ' ';
        text += pieces.at(rng.bounded(int(pieces.size())));
    }
    return text;
}

QString mutated(QString text, QRandomGenerator& rng)
{
    // One to four edits are made per text.
    const int steps = rng.bounded(1, 5);
    for (int i = 0; i < steps; ++i) {
        // at lies in [0, size] and length in [0, size - at], so every remove, mid and insert stays
        // within the text.
        const int at = rng.bounded(int(text.size()) + 1);
        const int length = rng.bounded(int(text.size()) - at + 1);
        switch (rng.bounded(6)) {
        case 0:
            text.remove(at, length);
            break;
        case 1:
            text.insert(at, pieces.at(rng.bounded(int(pieces.size()))));
            break;
        case 2:
            if (at < text.size())
                text[at] = QChar(char16_t(rng.bounded(0x10000)));
            break;
        case 3:
            text.insert(at, text.mid(at, length));
            break;
        case 4:
            // Rotates the text at the chosen point, which moves its closing parts to the front.
            text = text.mid(at) + text.left(at);
            break;
        default:
            // Inserting a whole valid filter lets a text grow with each step.
            text.insert(at, validFilters.at(rng.bounded(int(validFilters.size()))));
            break;
        }
    }
    return text;
}

} // namespace

class TestFilterExpressionFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void validFiltersHold()
    {
        for (const QString& text : validFilters) {
            QVERIFY2(!FilterExpression::parse(text).isEmpty(), qPrintable(text));
            exercise(text);
        }
    }

    void randomTexts()
    {
        QRandomGenerator rng = generator();
        const int n = iterations(20000);
        for (int i = 0; i < n; ++i) {
            const QString text = randomText(rng);
            exercise(text);
            // A failed QVERIFY or QCOMPARE inside exercise() only returns from exercise(), so the
            // loop checks the failure here and stops with the iteration number and the text.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("iteration %1: %2").arg(i).arg(text)));
        }
    }

    void mutatedFilters()
    {
        QRandomGenerator rng = generator();
        const int n = iterations(20000);
        for (int i = 0; i < n; ++i) {
            const QString text = mutated(validFilters.at(rng.bounded(int(validFilters.size()))), rng);
            exercise(text);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("iteration %1: %2").arg(i).arg(text.left(2000))));
        }
    }

    void deepNesting_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("close");
        QTest::newRow("parentheses") << "("
                                     << "true"
                                     << ")";
        QTest::newRow("not") << "not "
                             << "ativo"
                             << "";
        QTest::newRow("not and parentheses") << "not ("
                                             << "uf = 'RO'"
                                             << ")";
        QTest::newRow("unclosed") << "("
                                  << ""
                                  << "";
        QTest::newRow("chains inside") << "(ativo or "
                                       << "true"
                                       << " and ativo)";
    }
    void deepNesting()
    {
        QFETCH(QString, open);
        QFETCH(QString, inner);
        QFETCH(QString, close);
        // One past the limit, 20000 and 100000 levels must all be refused with FilterError rather
        // than exhaust the stack; the "unclosed" row is only opening parentheses.
        for (const int depth : {FilterExpression::MaxNesting + 1, 20000, 100000}) {
            const QString text = open.repeated(depth) + inner + close.repeated(depth);
            QVERIFY_THROWS_EXCEPTION(FilterError, FilterExpression::parse(text));
        }
    }

    void hugeTokens()
    {
        // 1 << 20 is 1048576 characters.
        const QString big(1 << 20, 'x');
        // Row 0's name differs and the null row fails. Row 2's empty string is a value rather than
        // an invalid QVariant, so <> gives true for it.
        QCOMPARE(outcome("nomecidade <> '" + big + "'", Qt::CaseSensitive), (QList<bool>{true, false, true}));
        QCOMPARE(outcome("obs like '%" + big + "%'", Qt::CaseInsensitive),
                 (QList<bool>{false, false, false}));
        // A name a million characters long is an unknown field, and the million-digit numbers
        // overflow, so all three fail with FilterError.
        QVERIFY_THROWS_EXCEPTION(FilterError, outcome(big + " = 1", Qt::CaseSensitive));
        QVERIFY_THROWS_EXCEPTION(FilterError,
                                 outcome("codcidade = " + QString(1 << 20, '9'), Qt::CaseSensitive));
        QVERIFY_THROWS_EXCEPTION(FilterError,
                                 outcome("valor = " + QString(1 << 20, '9') + ".0", Qt::CaseSensitive));
    }

    void manyPercentSignsEndQuickly()
    {
        // A pattern of many "%" against a long value must not backtrack without end.
        const QString pattern = QString("%a").repeated(2000) + "%b";
        // The pattern asks for 2000 a's followed by a b, and no row holds them, so every row gives
        // false; the percent signs stored in row 2 are plain text, not wildcards.
        QCOMPARE(outcome("obs like '" + pattern + "'", Qt::CaseSensitive),
                 (QList<bool>{false, false, false}));
    }
};

QTEST_GUILESS_MAIN(TestFilterExpressionFuzz)
#include "tst_filterexpression_fuzz.moc"
