/*
 * Builds the INSERT, UPDATE and DELETE text for one row, with its named parameters, without a
 * server. Each table, column and key name passes checkedIdentifier before it goes into the text.
 * Each value goes through bind, which numbers placeholders in the order they are added, so in an
 * update the set values come before the key values. insertStatement also records which row
 * positions its RETURNING list reads back.
 */
#include "platform/data/WriteStatements.h"

#include "platform/data/DbError.h"
#include "platform/data/SqlText.h"

#include <algorithm>

namespace {
// Adds a value to the statement's parameters and answers its placeholder.
QString bind(WriteStatement& s, const QVariant& value)
{
    // The name follows the count of values already bound, so each is unique within the statement:
    // the third value gets p2.
    const QString name = QStringLiteral("p%1").arg(s.params.size());
    s.params.insert(name, value);
    return QLatin1Char(':') + name;
}

QString whereKey(WriteStatement& s, const QString& table, const WriteKey& key)
{
    // Without key columns the where clause would be empty and the write would reach every row of
    // the table.
    if (key.names.isEmpty())
        throw DbError(QStringLiteral("A tabela \"%1\" não tem chave para gravar").arg(table));
    QStringList terms;
    for (int i = 0; i < key.names.size(); ++i)
        terms << checkedIdentifier(key.names[i]) + QStringLiteral(" = ") + bind(s, key.values.value(i));
    return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
}
} // namespace

QString checkedIdentifier(const QString& name)
{
    if (!isPlainIdentifier(name))
        throw DbError(QStringLiteral("Nome \"%1\" não pode ser usado em SQL").arg(name));
    return name;
}

QString quotedColumn(const QString& name)
{
    // ASCII only: a few other letters (the Kelvin sign) lower-case into [a-z].
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x80; });
    // Only the check sees the lower-cased name, and the quoted result keeps its capitals: Nome
    // passes as nome and comes back as "Nome". A name with non-ASCII characters is checked
    // unchanged.
    checkedIdentifier(ascii ? name.toLower() : name);
    return QLatin1Char('"') + name + QLatin1Char('"');
}

bool valueChanged(Field::Kind kind, const QVariant& before, const QVariant& after)
{
    // Two nulls count as unchanged, and a null against a value counts as changed. Two non-nulls go
    // to Field::compare case-sensitively, so a change from a to A is a change.
    return before.isNull() != after.isNull() ||
           (!before.isNull() && Field::compare(kind, before, after, Qt::CaseSensitive) != 0);
}

WriteStatement insertStatement(const QString& table, const QList<WriteColumn>& columns,
                               const QList<QVariant>& values)
{
    WriteStatement s;
    QStringList names, placeholders, returning;
    for (int i = 0; i < columns.size(); ++i) {
        const WriteColumn& c = columns[i];
        if (!c.writable)
            continue;
        returning << checkedIdentifier(c.name);
        // This keeps the row position, not the position among the written columns. With columns a
        // (not writable), b and c it holds 1 and 2, which map the RETURNING values back to the
        // row.
        s.returned << i;
        const QVariant& v = values.at(i);
        // The column stays in RETURNING, so the default the server fills comes back to the row.
        if (v.isNull() && c.hasDefault)
            continue;
        names << c.name;
        placeholders << bind(s, v);
    }
    const QString target = checkedIdentifier(table);
    // When every writable value is a null with a default, there is no column list, so the default
    // values form is used.
    s.sql = names.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(target)
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(target, names.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
    if (!returning.isEmpty())
        s.sql += QStringLiteral(" returning ") + returning.join(QStringLiteral(", "));
    return s;
}

std::optional<WriteStatement> updateStatement(const QString& table, const QList<WriteColumn>& columns,
                                              const QList<QVariant>& values, const QList<QVariant>& before,
                                              const WriteKey& key)
{
    const QString target = checkedIdentifier(table);
    WriteStatement s;
    QStringList assignments;
    for (int i = 0; i < columns.size(); ++i) {
        const WriteColumn& c = columns[i];
        if (c.writable && valueChanged(c.kind, before.value(i), values.at(i)))
            assignments << checkedIdentifier(c.name) + QStringLiteral(" = ") + bind(s, values.at(i));
    }
    // With no assignments there is no statement at all rather than an update with an empty set
    // list. The key is then not checked.
    if (assignments.isEmpty())
        return std::nullopt;
    s.sql = QStringLiteral("update %1 set %2").arg(target, assignments.join(QStringLiteral(", ")));
    // The key is bound after the assignments, so its placeholders are numbered after theirs.
    s.sql += whereKey(s, target, key);
    return s;
}

WriteStatement deleteStatement(const QString& table, const WriteKey& key)
{
    const QString target = checkedIdentifier(table);
    WriteStatement s;
    s.sql = QStringLiteral("delete from ") + target + whereKey(s, target, key);
    return s;
}
