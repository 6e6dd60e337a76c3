#pragma once

#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RowView.h"
#include "platform/data/WriteStatements.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class Connection;
class PgResult;
struct TableInfo;

// Read access to one row of a query, handed to calculated-field functions.
class RowRef
{
public:
    QVariant value(const QString& fieldName) const;
    QVariant value(int fieldIndex) const;

private:
    friend class Query;
    RowRef(const Query* query, const QList<QVariant>* values) : m_query(query), m_values(values) {}
    const Query* m_query;
    const QList<QVariant>* m_values;
};

// A dataset over one SELECT: named parameters always bound, rows held in memory with an
// in-memory filter and sort, browse/edit/insert states and (cached) updates written back to
// one update table with bound values, changed columns only. Errors throw DbError.
//
// Writes join the connection's open TransactionScope. Rows written inside one stay pending
// (status, old values, as typed) until the outermost scope commits; a rollback leaves them
// pending, ready to be applied again.
class Query : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
    Q_DECLARE_FLAGS(LocateOptions, LocateOption)
    using CalcFunction = std::function<QVariant(const RowRef&)>;

    explicit Query(Connection& connection, QObject* parent = nullptr);
    ~Query() override;

    Connection& connection() const { return *m_connection; }

    // Changing the text closes the query; parameter values of names still present are kept.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }
    QStringList paramNames() const { return m_paramNames; }
    // Throws DbError when the text has no parameter of that name (without the colon).
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    QVariantMap params() const;

    // The table that applyUpdates writes; derived from a single-table select when not set.
    void setUpdateTable(const QString& table);
    QString updateTable() const;
    // Key columns of the update table; its primary key when not set.
    void setKeyFields(const QStringList& fields);
    QStringList keyFields() const;
    void setCachedUpdates(bool on) { m_cachedUpdates = on; }
    bool cachedUpdates() const { return m_cachedUpdates; }
    // On append, evaluate the update table's column defaults (nextval(...), false, '') at once.
    void setDefaultValues(bool on) { m_defaultValues = on; }
    bool defaultValues() const { return m_defaultValues; }

    // A read-only column computed from its row; kept across open/close.
    void addCalculatedField(const QString& name, Field::Kind kind, CalcFunction function);

    void open();
    void close();
    // Reads the rows again and returns to the current row by key, else by record number.
    void refresh();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_cur + 1; }
    int recordCount() const { return m_view.size(); }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int recNo);
    // Names separated by ';' or ','; values one per name. Moves to the first match.
    bool locate(const QString& fieldNames, const QVariant& values, LocateOptions options = {});

    const std::vector<std::unique_ptr<Field>>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const; // throws DbError when absent
    Field& field(int index) const { return *m_fields.at(size_t(index)); }
    // Display settings by name, also before the fields exist; kept across open/close.
    void setDisplayLabel(const QString& fieldName, const QString& label);
    void setFieldVisible(const QString& fieldName, bool visible);
    void setFieldReadOnly(const QString& fieldName, bool readOnly);
    void setDisplayWidth(const QString& fieldName, int characters);
    // How a boolean field reads in lists ("Sim", "Não"); "True"/"False" unless set.
    void setBooleanTexts(const QString& fieldName, const QString& trueText, const QString& falseText);

    void edit();   // on an empty query: append
    void append(); // the new row goes to the end
    void post();
    // Asks the controls showing the row to write what the user typed, without posting: checks
    // that run before a save then see it.
    void updateRecord() { emit aboutToPost(); }
    void cancel();
    void remove();
    bool isModified() const { return m_modified; }

    void applyUpdates();
    void cancelUpdates();
    bool updatesPending() const;

    // Filter text in the small filter language (see FilterExpression); throws FilterError.
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return m_filterCi; }
    // In-memory sort, e.g. " nomecidade DESC , uf" or "uf;nomecidade"; kept as written.
    void setIndexFieldNames(const QString& fieldNames);
    const QString& indexFieldNames() const { return m_indexFieldNames; }
    // Sorting by `fieldName` sorts by `sortField` instead: a date shown as text still sorts as a
    // date. Takes effect at the next sort or open.
    void setSortField(const QString& fieldName, const QString& sortField);

    // Row access by view position (0-based) without moving, for models and reports.
    QVariant valueAt(int row, int fieldIndex) const;
    QString textAt(int row, int fieldIndex) const;
    int currentRow() const { return m_cur; }
    // An identity of the row at a view position that survives re-sorting (not erasing).
    int rowIdAt(int row) const { return m_view.rows().at(size_t(row)); }
    // The rows shown, filtered and sorted, for views over them.
    const RowView& rowView() const { return m_view; }

signals:
    void stateChanged(Query::State state);
    // Before an edited or inserted row is posted: controls write what the user typed.
    void aboutToPost();
    void dataChanged(int fieldIndex); // a field of the current row; -1: the whole row
    void scrolled();                  // the current row moved
    void afterOpen();
    void afterClose();
    void afterPost();
    void afterCancel();
    void afterDelete();
    void afterApplyUpdates();
    void fieldsChanged(); // display label, visibility or the field list changed

    // For views over the rows (QueryTableModel).
    void viewAboutToBeReset();
    void viewReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowAboutToBeMoved(int from, int to);
    void rowMoved(int from, int to);
    void viewAboutToBeSorted();
    void viewSorted();
    void rowChanged(int row);

private:
    friend class Field;
    friend class RowRef;
    enum class RowStatus : quint8 { Unmodified, Modified, Inserted, Deleted };
    // A row written inside a transaction that has not ended yet.
    struct PendingWrite
    {
        RowStatus status;       // as written: Inserted, Modified or Deleted
        QList<QVariant> sent;   // the row's values when last written
        QList<QVariant> server; // the row as the server holds it now, keys and defaults filled in
    };
    struct Row
    {
        QList<QVariant> values;
        QList<QVariant> original; // as read; shares the buffer of values until changed
        std::unique_ptr<PendingWrite> written;
        quint32 changeSeq = 0;
        RowStatus status = RowStatus::Unmodified;
    };
    // A row of the list. Loaded rows stay in the result's compact form until first read, so that
    // a long list costs little more than its result.
    struct RowSlot
    {
        mutable std::unique_ptr<Row> row; // null until read
        int loaded = -1;                  // the row in m_result; -1 for a row appended here
    };
    class LoadedRows final : public RowSource
    {
    public:
        explicit LoadedRows(const Query& query) : m_query(query) {}
        int rowCount() const override { return int(m_query.m_rows.size()); }
        const QList<QVariant>& rowValues(int row) const override { return m_query.row(row).values; }
        bool isRowHidden(int row) const override { return m_query.statusOf(row) == RowStatus::Deleted; }
        QVariant cell(int row, int column) const override { return m_query.cellAt(row, column); }
        std::optional<QByteArrayView> cellUtf8(int row, int column) const override
        {
            return m_query.cellUtf8(row, column);
        }

    private:
        const Query& m_query;
    };
    struct FieldSettings
    {
        QString label;
        bool visible = true;
        int displayWidth = 0;
        int readOnly = -1; // -1: not set by the program
        int required = -1;
        bool currency = false;
        QString trueText, falseText;
    };
    struct CalcDef
    {
        QString name;
        Field::Kind kind;
        CalcFunction function;
    };

    FieldSettings& settings(const QString& name);
    const FieldSettings* findSettings(const QString& name) const;
    void noteFieldSettingsChanged();
    void setFieldValue(int index, const QVariant& value);
    Row& currentRowData();
    const Row* currentRowPtr() const;

    // The row at an index of m_rows, read from the result when first asked for.
    Row& row(int index) { return const_cast<Row&>(std::as_const(*this).row(index)); }
    const Row& row(int index) const;
    RowStatus statusOf(int index) const;
    // One value of a row, without reading the whole row.
    QVariant cellAt(int index, int fieldIndex) const;
    std::optional<QByteArrayView> cellUtf8(int index, int fieldIndex) const;

    void loadRows(std::shared_ptr<const PgResult> result);
    void buildFields(const PgResult& result);
    void computeCalculated(Row& row) const;
    const TableInfo* tableInfo();
    void resolveTableInfo();
    void checkActive() const;
    void checkBrowseMode();
    void setState(State state);
    void setCursor(int cur, bool emitScroll = true);

    // The view (Query.cpp).
    FilterExpression boundFilter() const;
    void bindView();
    std::vector<RowView::SortKey> sortKeys(const QString& fieldNames) const;
    void showLoadedRows();
    void resetView();
    void placeRow(int pos);

    // Editing (QueryEditing.cpp).
    void evaluateDefaults(Row& row);
    void checkRequired(const Row& row) const;
    void markClean(Row& row);
    void eraseRows(const std::vector<int>& rowIndices);

    // Writing (QueryWriting.cpp).
    QList<WriteColumn> writeColumns() const;
    WriteKey writeKey(const QList<QVariant>& values) const;
    void writeRow(int rowIndex);
    bool writeRows(const std::vector<int>& rowIndices);
    bool settleWrites();
    void forgetWrites();
    void listenForTransactionEnd();

    bool matchLocate(int rowIndex, const QList<int>& fields, const QVariantList& values,
                     LocateOptions options) const;

    Connection* m_connection;
    QString m_sql;
    QStringList m_paramNames;
    QVariantMap m_params;
    QString m_updateTable;        // set by the program
    QString m_derivedUpdateTable; // from the result's table
    QStringList m_keyFields;
    bool m_cachedUpdates = false;
    bool m_defaultValues = false;
    std::shared_ptr<TableInfo> m_tableInfo;

    State m_state = State::Inactive;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_dataFieldCount = 0;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QHash<QString, FieldSettings> m_settings;
    std::vector<CalcDef> m_calcs;

    std::shared_ptr<const PgResult> m_result; // the rows as read, until the next open or refresh
    std::vector<RowSlot> m_rows;
    LoadedRows m_loadedRows{*this};
    RowView m_view{m_loadedRows}; // filtered and sorted
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_modified = false;
    QList<QVariant> m_editBackup;
    quint32 m_changeCounter = 0;
    bool m_awaitingTransaction = false; // told when the connection's open transaction ends

    QString m_filterText;
    bool m_filtered = false;
    bool m_filterCi = false;
    QString m_indexFieldNames;
    QHash<QString, QString> m_sortFields; // lower-case field name -> the field it sorts by
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Query::LocateOptions)
