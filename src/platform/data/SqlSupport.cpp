/*
 * Text helpers for SQL with :name parameters, plus a catalog lookup. walkStatement steps through a
 * statement with skipNonCode, which recognises quoted runs, comments and dollar-quoted bodies, and
 * reports each :name and each comment to two callbacks. scanParamNames collects names from it, and
 * toPositionalParams rewrites the text, copying the untouched stretches between callbacks.
 * loadTableInfo asks the catalog for a table's columns and then, in a second query, for its
 * primary key.
 */
#include "platform/data/SqlSupport.h"

#include "platform/data/Connection.h"

#include <QRegularExpression>
#include <QSqlQuery>

bool isPlainIdentifier(const QString& name)
{
    // Only lowercase ASCII letters, digits and underscore pass, and the name may not start with a
    // digit.
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return re.match(name).hasMatch();
}

namespace {
bool isNameChar(QChar c)
{
    // Any Unicode letter or digit counts here, not only ASCII.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past the quoted text, comment or dollar-quoted body starting at i; i when none.
qsizetype skipNonCode(const QString& sql, qsizetype i)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        qsizetype j = i + 1;
        // Scanning stops at the next quote of the same kind; with no closing quote the result is n
        // + 1, which still ends the caller's loop.
        while (j < n && sql.at(j) != c)
            ++j;
        return j + 1; // a doubled quote simply starts the next quoted run
    }
    if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
        // The line break is part of the span, so toPositionalParams puts one back in its place.
        const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
        return j < 0 ? n : j + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
        return j < 0 ? n : j + 2;
    }
    if (c == QLatin1Char('$')) {
        qsizetype j = i + 1;
        // Tag characters exclude digits, so $1 is not taken for a tag and falls through as code.
        while (j < n && isNameChar(sql.at(j)) && !sql.at(j).isDigit())
            ++j;
        if (j < n && sql.at(j) == QLatin1Char('$')) {
            const QString tag = sql.mid(i, j - i + 1);
            const qsizetype end = sql.indexOf(tag, j + 1);
            return end < 0 ? n : end + tag.size();
        }
    }
    // Returning i itself tells the caller that the character is code.
    return i;
}
} // namespace

namespace {
// Walks the statement; calls onParam(name, start, end) for each ":name" outside quotes,
// comments and casts, and onComment(start, end) for each comment.
template <typename P, typename C> void walkStatement(const QString& sql, P onParam, C onComment)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype skipped = skipNonCode(sql, i);
        if (skipped != i) {
            // Only spans starting with - or / are comments; quoted and dollar runs are skipped
            // silently.
            if (sql.at(i) == QLatin1Char('-') || sql.at(i) == QLatin1Char('/'))
                onComment(i, skipped);
            i = skipped;
            continue;
        }
        if (sql.at(i) == QLatin1Char(':')) {
            // A :: cast is stepped over whole so its type name is not read as a parameter.
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // A name needs at least one character and may not start with a digit; :1 and a lone
            // colon are stepped over as code.
            if (j > i + 1 && !sql.at(i + 1).isDigit())
                onParam(sql.mid(i + 1, j - i - 1), i, j);
            i = j;
            continue;
        }
        ++i;
    }
}
} // namespace

QStringList scanParamNames(const QString& sql)
{
    QStringList names;
    walkStatement(
        sql,
        [&](const QString& name, qsizetype, qsizetype) {
            // A linear contains keeps first-use order and drops repeats.
            if (!names.contains(name))
                names << name;
        },
        [](qsizetype, qsizetype) {});
    return names;
}

QString toPositionalParams(const QString& sql, QStringList& order)
{
    order.clear();
    QString out;
    qsizetype copied = 0;
    // copied marks how far sql has been written to out; each callback copies the gap up to its
    // start, writes its replacement and moves copied to its end.
    auto copyTo = [&](qsizetype pos) { out += QStringView(sql).mid(copied, pos - copied); };
    walkStatement(
        sql,
        [&](const QString& name, qsizetype start, qsizetype end) {
            copyTo(start);
            qsizetype k = order.indexOf(name);
            // A repeated name reuses its number: "a = :x or b = :x and c = :y" gives $1, $1 and
            // $2, with order x, y.
            if (k < 0) {
                k = order.size();
                order << name;
            }
            out += QLatin1Char('$') + QString::number(k + 1);
            copied = end;
        },
        [&](qsizetype start, qsizetype end) {
            // Comments go: the driver would otherwise take a ":word" in them for a parameter.
            copyTo(start);
            // A line comment becomes a line break so code after it stays on its own line; a block
            // comment becomes a space so the tokens around it stay apart.
            out += sql.at(start) == QLatin1Char('-') ? QLatin1Char('\n') : QLatin1Char(' ');
            copied = end;
        });
    copyTo(sql.size());
    return out;
}

TableInfo loadTableInfo(Connection& connection, const QString& table)
{
    TableInfo info;
    info.table = table;
    // The table name is bound as a parameter and resolved by to_regclass, which yields null for an
    // unknown name, so no rows come back.
    const QVariantMap params{{QStringLiteral("t"), table}};
    QSqlQuery q = connection.query(
        QStringLiteral(
            "select a.attname::text, a.attnotnull, coalesce(pg_get_expr(d.adbin, d.adrelid), '') "
            "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
            "where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped "
            "order by a.attnum"),
        params);
    while (q.next()) {
        const QString name = q.value(0).toString();
        info.columnOrder << name;
        info.columns.insert(name, ColumnInfo{q.value(1).toBool(), q.value(2).toString()});
    }
    // No columns is taken as no table; 42P01 is PostgreSQL's SQLSTATE for an undefined table.
    if (info.columns.isEmpty())
        throw DbError(QStringLiteral("A tabela \"%1\" não existe").arg(table), QStringLiteral("42P01"));
    // array_position orders the key columns as the index lists them, not by their place in the
    // table.
    q = connection.query(QStringLiteral("select a.attname::text from pg_index i join pg_attribute a "
                                        "on a.attrelid = i.indrelid and a.attnum = any(i.indkey) "
                                        "where i.indrelid = to_regclass(:t) and i.indisprimary "
                                        "order by array_position(i.indkey::int2[], a.attnum)"),
                         params);
    while (q.next())
        info.primaryKey << q.value(0).toString();
    return info;
}
