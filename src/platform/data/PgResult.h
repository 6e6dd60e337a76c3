#pragma once

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

struct pg_result;

// A statement's whole result as libpq received it (text format), owned here. Each cell reads as
// the QVariant that Qt's PostgreSQL driver gives for it, only when asked: a reader may keep the
// rows in this compact form and convert the cells it shows.
class PgResult
{
public:
    // Takes ownership of the result.
    explicit PgResult(pg_result* result);
    ~PgResult();
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_conversions.size()); }

    // The columns as Qt's driver describes them (QSqlField): name, type oid, declared length
    // (varchar/char characters, numeric digits) and precision (numeric decimals), -1 when none.
    QString columnName(int column) const;
    unsigned columnType(int column) const;
    int columnLength(int column) const;
    int columnPrecision(int column) const;
    // The oid of the table the column comes from; 0 for an expression.
    unsigned columnTable(int column) const;

    // Null, or text the driver cannot read as the column's type, gives an invalid QVariant.
    QVariant value(int row, int column) const;
    // The bytes of a cell that value() reads as UTF-8 text; none for null and other columns.
    std::optional<QByteArrayView> utf8(int row, int column) const;

private:
    enum class Conversion { Text, Bool, Int, LongLong, Double, Date, Time, DateTime, Bytes };

    pg_result* m_result;
    int m_rows;
    std::vector<Conversion> m_conversions;
};
