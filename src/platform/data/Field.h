#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

class Query;

// One column of a Query's result (or a calculated column). The values live in the query's
// rows; a Field reads and writes the query's current row.
class Field
{
public:
    enum class Kind {
        String,
        Smallint,
        Integer,
        Largeint,
        Float,
        Bcd,
        FmtBcd,
        Date,
        Time,
        DateTime,
        Boolean,
        Memo,
        Blob,
    };

    const QString& name() const { return m_name; }
    // The dataset the field belongs to.
    Query& query() const { return *m_query; }
    int index() const { return m_index; }
    Kind kind() const { return m_kind; }
    // The suite's name of the field class, e.g. "TStringField", "TIntegerField".
    QString className() const { return className(m_kind); }
    static QString className(Kind kind);
    bool isNumeric() const { return isNumeric(m_kind); }
    static bool isNumeric(Kind kind);

    QString displayLabel() const;
    void setDisplayLabel(const QString& label);
    bool isVisible() const;
    void setVisible(bool visible);
    int displayWidth() const;
    void setDisplayWidth(int characters);

    // Declared length of varchar/char columns; 0 when unknown or unlimited.
    int size() const { return m_size; }
    // NOT NULL without a default in the update table, or set by the program.
    bool isRequired() const;
    void setRequired(bool required);
    // Calculated, joined (not a column of the update table) or set read-only.
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool isCalculated() const { return m_calculated; }
    // A floating-point field holding money: printed lists show it as "R$ 1.234,50". Off unless set.
    bool isCurrency() const;
    void setCurrency(bool currency);
    // The column's default from the catalog, e.g. "nextval('x_seq'::regclass)"; empty when none.
    const QString& defaultExpression() const { return m_defaultExpression; }
    // The table the column comes from, as the server reports it; empty for expressions.
    const QString& tableName() const { return m_tableName; }
    // True when applyUpdates writes this field to the update table.
    bool isWritable() const { return m_belongsToUpdateTable && !m_calculated; }

    QVariant value() const;
    // The value as read from the database (null for a row not yet written).
    QVariant oldValue() const;
    bool isNull() const { return value().isNull(); }
    // Converts to the field's type; throws DbError when the query is not editing, the field is
    // read-only or the value does not convert. An empty text sets null on non-text fields.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    QString asString() const { return format(m_kind, value()); }
    // Reads text in the local format (dates per locale short date, decimals with its separator).
    void setAsString(const QString& text);
    int asInteger() const { return value().toInt(); }
    qint64 asLargeInt() const { return value().toLongLong(); }
    double asFloat() const { return value().toDouble(); }
    bool asBoolean() const { return value().toBool(); }
    QDate asDate() const;
    QDateTime asDateTime() const;

    // Text of a value in the local format: short date, long time, "True"/"False", empty for null.
    static QString format(Kind kind, const QVariant& value);
    // The value converted to the type of a field of this kind; null stays null. Throws DbError.
    static QVariant convert(Kind kind, const QVariant& value, const QString& fieldName = {});
    // Orders two values of one kind; nulls first. Strings honour the case sensitivity.
    static int compare(Kind kind, const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs);

private:
    friend class Query;
    Field(Query* query, int index, const QString& name, Kind kind);

    Query* m_query;
    int m_index;
    QString m_name;
    Kind m_kind;
    int m_size = 0;
    bool m_notNull = false;
    bool m_calculated = false;
    bool m_belongsToUpdateTable = false;
    QString m_defaultExpression;
    QString m_tableName;
};
