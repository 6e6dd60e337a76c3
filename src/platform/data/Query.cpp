/*
 * Runs one parameterised SELECT as an in-memory dataset and keeps a cursor over the filtered and
 * sorted rows. Opening fetches through the Connection with every parameter bound, then buildFields
 * rebuilds or reuses the Field objects and resolveTableInfo finds the update table. Next, loadRows
 * keeps the result in its compact form and showLoadedRows binds the filter and sort into the
 * RowView. A row becomes a Row object only when first read through row(); until then cellAt reads
 * straight from the result. m_cur is a position in the view, and m_view.rowAt maps it to an index
 * of m_rows. Navigation, filtering and sorting first call checkBrowseMode, so leaving an edit
 * posts or cancels it.
 */
#include "platform/data/Query.h"

#include "platform/data/ColumnTypes.h"
#include "platform/data/Connection.h"
#include "platform/data/PgResult.h"
#include "platform/data/SqlText.h"
#include "platform/data/TableCatalog.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Splits on ';' or ',', trims each part and drops empty ones, so " uf ; ,nome" gives ["uf",
// "nome"].
QStringList splitNames(const QString& text)
{
    // Static so the pattern is built once, not on every call.
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    QStringList out;
    for (const QString& part : text.split(sep)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The table a result's column comes from, by name, as Qt's driver names it.
QString tableName(Connection& connection, unsigned oid, QHash<unsigned, QString>& known)
{
    // A table OID of 0 marks a column that is not a plain table column, such as an expression, so
    // it gets no table name.
    if (oid == 0)
        return {};
    // The cache lives for one buildFields pass, so each table OID costs at most one catalog query
    // per result. An OID with no row is cached as an empty name.
    auto it = known.find(oid);
    if (it == known.end()) {
        const std::shared_ptr<const PgResult> name = connection.fetch(
            QStringLiteral("select relname from pg_class where oid = :oid"), {{QStringLiteral("oid"), oid}});
        it = known.insert(oid, name->rowCount() > 0 ? name->value(0, 0).toString() : QString());
    }
    return *it;
}

} // namespace

QVariant RowRef::value(const QString& fieldName) const
{
    // Names are matched lower-case. An unknown name gives a null QVariant instead of throwing.
    const int i = m_query->m_fieldIndex.value(fieldName.toLower(), -1);
    return i < 0 ? QVariant() : m_values->at(i);
}

QVariant RowRef::value(int fieldIndex) const
{
    return m_values->at(fieldIndex);
}

Query::Query(Connection& connection, QObject* parent) : QObject(parent), m_connection(&connection) {}

Query::~Query() = default;

// ---- text, parameters, update table -------------------------------------------------------

void Query::setSql(const QString& sql)
{
    // Closing first means rows read with the old text are never shown under the new one.
    close();
    m_sql = sql;
    m_paramNames = scanParamNames(sql);
    // Keeps only the values of names the new text still uses, keyed lower-case. With old
    // parameters :id and :uf and new text using only :uf, the uf value stays and id is dropped.
    QVariantMap kept;
    for (const QString& name : std::as_const(m_paramNames))
        if (m_params.contains(name.toLower()))
            kept.insert(name.toLower(), m_params.value(name.toLower()));
    m_params = kept;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    // A leading colon is optional and case is ignored, so ":ID" and "id" set the same value.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toLower() : name.toLower();
    const bool known = std::any_of(m_paramNames.cbegin(), m_paramNames.cend(),
                                   [&](const QString& n) { return n.toLower() == key; });
    if (!known)
        throw DbError(QStringLiteral("Parâmetro \"%1\" não existe na consulta").arg(name));
    m_params.insert(key, value);
}

QVariant Query::param(const QString& name) const
{
    return m_params.value(name.toLower());
}

QVariantMap Query::params() const
{
    QVariantMap out;
    // Names come back as written in the text. Names never set map to a null value.
    for (const QString& name : m_paramNames)
        out.insert(name, m_params.value(name.toLower()));
    return out;
}

void Query::setUpdateTable(const QString& table)
{
    // An empty name clears the program's table and falls back to the derived one. Only a non-empty
    // name goes through checkedIdentifier.
    if (!table.isEmpty())
        checkedIdentifier(table);
    m_updateTable = table;
    // While open, the fields' table membership and the cached table info follow the new table at
    // once.
    if (isActive())
        resolveTableInfo();
}

QString Query::updateTable() const
{
    // A table set by the program always wins over the one guessed from the result.
    return m_updateTable.isEmpty() ? m_derivedUpdateTable : m_updateTable;
}

void Query::setKeyFields(const QStringList& fields)
{
    for (const QString& f : fields)
        checkedIdentifier(f);
    m_keyFields = fields;
}

QStringList Query::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    // The primary key is used only when the cached info describes the current update table;
    // otherwise there are no key fields.
    return m_tableInfo && m_tableInfo->table == updateTable() ? m_tableInfo->primaryKey : QStringList();
}

void Query::addCalculatedField(const QString& name, Field::Kind kind, CalcFunction function)
{
    // Calculated fields are appended after the data columns at the next buildFields, in the order
    // they were added.
    m_calcs.push_back({name.toLower(), kind, std::move(function)});
}

// ---- fields ---------------------------------------------------------------------------------

Query::FieldSettings& Query::settings(const QString& name)
{
    // operator[] creates a default entry, which is why settings can be stored before the field
    // exists.
    return m_settings[name.toLower()];
}

const Query::FieldSettings* Query::findSettings(const QString& name) const
{
    const auto it = m_settings.constFind(name.toLower());
    return it == m_settings.cend() ? nullptr : &*it;
}

void Query::noteFieldSettingsChanged()
{
    emit fieldsChanged();
}

void Query::setDisplayLabel(const QString& fieldName, const QString& label)
{
    settings(fieldName).label = label;
    noteFieldSettingsChanged();
}

void Query::setFieldVisible(const QString& fieldName, bool visible)
{
    settings(fieldName).visible = visible;
    noteFieldSettingsChanged();
}

void Query::setFieldReadOnly(const QString& fieldName, bool readOnly)
{
    // Stores 1 or 0 over the -1 "not set" marker. Unlike the other setters, this one emits no
    // fieldsChanged.
    settings(fieldName).readOnly = readOnly ? 1 : 0;
}

void Query::setDisplayWidth(const QString& fieldName, int characters)
{
    settings(fieldName).displayWidth = characters;
    noteFieldSettingsChanged();
}

void Query::setBooleanTexts(const QString& fieldName, const QString& trueText, const QString& falseText)
{
    FieldSettings& s = settings(fieldName);
    s.trueText = trueText;
    s.falseText = falseText;
    noteFieldSettingsChanged();
}

Field* Query::findField(const QString& name) const
{
    const int i = m_fieldIndex.value(name.toLower(), -1);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

Field& Query::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("Campo \"%1\" não encontrado").arg(name));
    return *f;
}

void Query::buildFields(const PgResult& result)
{
    // The new layout is gathered first, so it can be compared with the current fields before
    // anything is replaced.
    struct Shape
    {
        QString name;
        Field::Kind kind;
        int size;
        QString table;
        bool calculated;
    };
    std::vector<Shape> shapes;
    QHash<unsigned, QString> tables;
    for (int i = 0; i < result.columnCount(); ++i) {
        const int length = result.columnLength(i);
        const Field::Kind kind =
            fieldKindOfType(int(result.columnType(i)), length, result.columnPrecision(i));
        // A size is kept only for String columns with a positive length; every other column gets
        // 0.
        shapes.push_back({result.columnName(i), kind, kind == Field::Kind::String && length > 0 ? length : 0,
                          tableName(*m_connection, result.columnTable(i), tables), false});
    }
    // Calculated fields always come after the data columns, so any index at or past
    // m_dataFieldCount is calculated.
    for (const CalcDef& c : m_calcs)
        shapes.push_back({c.name, c.kind, 0, {}, true});

    // The layout counts as the same only when count, names and kinds all match position by
    // position.
    bool same = shapes.size() == m_fields.size();
    for (size_t i = 0; same && i < shapes.size(); ++i)
        same = m_fields[i]->m_name == shapes[i].name && m_fields[i]->m_kind == shapes[i].kind;
    if (!same) {
        // Fields keep their addresses across reopen when the layout is the same, so controls
        // bound to them stay valid.
        m_fields.clear();
        m_fieldIndex.clear();
        for (size_t i = 0; i < shapes.size(); ++i) {
            m_fields.emplace_back(new Field(this, int(i), shapes[i].name, shapes[i].kind));
            // With duplicate names, as in a join returning two "id" columns, name lookups reach
            // the first one.
            if (!m_fieldIndex.contains(shapes[i].name.toLower()))
                m_fieldIndex.insert(shapes[i].name.toLower(), int(i));
        }
    }
    // Size, table and calculated flag are refreshed even when the Field objects were reused.
    for (size_t i = 0; i < shapes.size(); ++i) {
        Field& f = *m_fields[i];
        f.m_size = shapes[i].size;
        f.m_tableName = shapes[i].table;
        f.m_calculated = shapes[i].calculated;
    }
    m_dataFieldCount = result.columnCount();
    // Runs after the table names and m_dataFieldCount above are set, because it reads both.
    resolveTableInfo();
    // Listeners hear fieldsChanged only when the layout itself changed.
    if (!same)
        emit fieldsChanged();
}

void Query::resolveTableInfo()
{
    m_derivedUpdateTable.clear();
    QSet<QString> tables;
    for (int i = 0; i < m_dataFieldCount; ++i)
        if (!m_fields[size_t(i)]->m_tableName.isEmpty())
            tables.insert(m_fields[size_t(i)]->m_tableName);
    // A table is derived only when no table was set, the data columns name exactly one table, and
    // that name is a plain identifier. A select over cidade joined with estado names two tables,
    // so nothing is derived.
    if (m_updateTable.isEmpty() && tables.size() == 1 && isPlainIdentifier(*tables.cbegin()))
        m_derivedUpdateTable = *tables.cbegin();

    const QString table = updateTable();
    if (table.isEmpty()) {
        m_tableInfo.reset();
    } else if (!m_tableInfo || m_tableInfo->table != table) {
        try {
            m_tableInfo = std::make_shared<TableInfo>(loadTableInfo(*m_connection, table));
        } catch (const DbError& e) {
            // A table the program set, or a lost connection, still throws; only a derived table
            // fails quietly.
            if (!m_updateTable.isEmpty() || e.connectionLost())
                throw;
            // A guessed table that cannot be read only leaves the query read-only.
            m_derivedUpdateTable.clear();
            m_tableInfo.reset();
        }
    }
    for (int i = 0; i < m_dataFieldCount; ++i) {
        Field& f = *m_fields[size_t(i)];
        const ColumnInfo* col = nullptr;
        if (m_tableInfo) {
            const auto it = m_tableInfo->columns.constFind(f.m_name);
            // With table names in the result, a column of another table never belongs.
            if (it != m_tableInfo->columns.cend() &&
                (tables.isEmpty() || f.m_tableName == m_tableInfo->table))
                col = &*it;
        }
        f.m_belongsToUpdateTable = col != nullptr;
        f.m_notNull = col && col->notNull;
        f.m_defaultExpression = col ? col->defaultExpression : QString();
    }
}

const TableInfo* Query::tableInfo()
{
    // Throws when there is no info, or when the info is for a table other than the current update
    // table.
    if (!m_tableInfo || m_tableInfo->table != updateTable())
        throw DbError(QStringLiteral("A consulta não tem tabela de atualização definida"));
    return m_tableInfo.get();
}

void Query::computeCalculated(Row& row) const
{
    if (m_calcs.empty())
        return;
    // Calculated values are written in order. A function can therefore see earlier calculated
    // fields of this pass, while later ones still hold their previous value, which is null on
    // first read.
    const RowRef ref(this, &row.values);
    for (size_t c = 0; c < m_calcs.size(); ++c) {
        QVariant v;
        try {
            // The result is converted to the declared kind. A DbError leaves the value null
            // without a warning.
            v = Field::convert(m_calcs[c].kind, m_calcs[c].function(ref));
        } catch (const DbError&) {
        } catch (const std::exception& e) {
            // Rows are read when first shown, inside a grid's painting: nothing may escape.
            qWarning("The calculated field %s failed: %s", qPrintable(m_calcs[c].name), e.what());
        }
        // A failed function leaves its column null.
        row.values[m_dataFieldCount + int(c)] = v;
    }
}

// ---- open, close, refresh --------------------------------------------------------------------

namespace {
// Every name in the text is bound, null when never set, under the name as written.
QVariantMap boundParams(const QStringList& names, const QVariantMap& values)
{
    QVariantMap out;
    for (const QString& name : names)
        out.insert(name, values.value(name.toLower()));
    return out;
}
} // namespace

void Query::loadRows(std::shared_ptr<const PgResult> result)
{
    // Each slot only records its result row; no Row is built until row() asks for it.
    std::vector<RowSlot> rows(size_t(result->rowCount()));
    for (int i = 0; i < result->rowCount(); ++i)
        rows[size_t(i)].loaded = i;
    m_rows = std::move(rows);
    // The result is kept alive because unread slots still read their values from it.
    m_result = std::move(result);
}

const Query::Row& Query::row(int index) const
{
    // The slot's row is mutable, so this const accessor can build and cache the Row on first read.
    const RowSlot& slot = m_rows[size_t(index)];
    if (!slot.row) {
        auto r = std::make_unique<Row>();
        // Sized for data and calculated columns alike; the calculated ones are filled by
        // computeCalculated.
        r->values.resize(fieldCount());
        for (int c = 0; c < m_dataFieldCount; ++c)
            r->values[c] = m_result->value(slot.loaded, c);
        computeCalculated(*r);
        // The original values are taken after the calculated ones, so they hold calculated values
        // too.
        r->original = r->values;
        slot.row = std::move(r);
    }
    return *slot.row;
}

Query::RowStatus Query::statusOf(int index) const
{
    const RowSlot& slot = m_rows[size_t(index)];
    // A row never read cannot have been edited, so it counts as Unmodified.
    return slot.row ? slot.row->status : RowStatus::Unmodified;
}

QVariant Query::cellAt(int index, int fieldIndex) const
{
    const RowSlot& slot = m_rows[size_t(index)];
    // Unread data cells come straight from the result without building a Row. Calculated cells
    // exist only in a Row, so they force one.
    if (slot.row || fieldIndex >= m_dataFieldCount)
        return row(index).values.at(fieldIndex);
    return m_result->value(slot.loaded, fieldIndex);
}

std::optional<QByteArrayView> Query::cellUtf8(int index, int fieldIndex) const
{
    const RowSlot& slot = m_rows[size_t(index)];
    // UTF-8 bytes are offered only for unread data cells. Otherwise there is no value, and the
    // caller falls back to cellAt.
    if (slot.row || fieldIndex >= m_dataFieldCount)
        return std::nullopt;
    return m_result->utf8(slot.loaded, fieldIndex);
}

void Query::open()
{
    // Open on an open query does nothing; reading again needs refresh, or close followed by open.
    if (isActive())
        return;
    // If the fetch throws, nothing has changed yet. buildFields runs before viewAboutToBeReset, so
    // any fieldsChanged arrives first.
    std::shared_ptr<const PgResult> result = m_connection->fetch(m_sql, boundParams(m_paramNames, m_params));
    buildFields(*result);
    emit viewAboutToBeReset();
    loadRows(std::move(result));
    m_changeCounter = 0;
    // If the filter or sort cannot be bound, this throws before setState, so the query stays
    // Inactive with an empty view.
    showLoadedRows();
    // The cursor starts on the first row, or at -1 when the view is empty.
    m_cur = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    m_modified = false;
    setState(State::Browse);
    emit viewReset();
    emit afterOpen();
    emit scrolled();
}

void Query::close()
{
    if (!isActive())
        return;
    emit viewAboutToBeReset();
    m_rows.clear();
    m_result.reset();
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    // Close discards an unposted edit and its backup directly, without post or cancel.
    m_editBackup.clear();
    setState(State::Inactive);
    emit viewReset();
    emit afterClose();
}

void Query::refresh()
{
    checkActive();
    checkBrowseMode();
    // checkBrowseMode above may already have posted a modified edit; pending updates still block
    // the refresh.
    if (updatesPending())
        throw DbError(QStringLiteral("Há alterações pendentes: grave ou cancele antes de atualizar"));
    const QStringList keys = keyFields();
    QList<int> keyIdx;
    for (const QString& k : keys)
        if (Field* f = findField(k))
            keyIdx << f->index();
    QVariantList keyVals;
    // The current row is remembered by key only when every key field exists, there is at least one
    // key, and a row is current.
    if (m_cur >= 0 && keyIdx.size() == keys.size() && !keys.isEmpty())
        for (int i : std::as_const(keyIdx))
            keyVals << cellAt(m_view.rowAt(m_cur), i);
    const int oldRecNo = recNo();

    std::shared_ptr<const PgResult> result = m_connection->fetch(m_sql, boundParams(m_paramNames, m_params));
    buildFields(*result);
    emit viewAboutToBeReset();
    loadRows(std::move(result));
    showLoadedRows();
    // Falls back to the old record number, clamped. Old recNo 50 in a new view of 30 gives cur 29,
    // and old recNo 0 (no row) gives cur 0.
    int cur = m_view.isEmpty() ? -1 : std::clamp(oldRecNo, 1, m_view.size()) - 1;
    if (!keyVals.isEmpty()) {
        for (int i = 0; i < m_view.size(); ++i) {
            // Matching by key uses no options: exact and case-sensitive.
            if (matchLocate(m_view.rowAt(i), keyIdx, keyVals, {})) {
                cur = i;
                break;
            }
        }
    }
    m_cur = cur;
    // bof and eof are both true only when the view is empty.
    m_bof = m_eof = m_view.isEmpty();
    emit viewReset();
    emit scrolled();
}

void Query::checkActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("A consulta não está aberta"));
}

void Query::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// ---- navigation --------------------------------------------------------------------------------

void Query::setCursor(int cur, bool emitScroll)
{
    // Moving to the current position emits no scrolled.
    if (cur == m_cur)
        return;
    m_cur = cur;
    if (emitScroll)
        emit scrolled();
}

void Query::checkBrowseMode()
{
    // Any navigation or view change leaves edit or insert here: a modified row is posted, so it
    // may write; an untouched one is cancelled.
    if (m_state == State::Edit || m_state == State::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Query::first()
{
    checkActive();
    checkBrowseMode();
    setCursor(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void Query::last()
{
    checkActive();
    checkBrowseMode();
    // On an empty view size-1 is -1, which leaves no current row.
    setCursor(m_view.size() - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void Query::next()
{
    checkActive();
    checkBrowseMode();
    // Stepping past the last row keeps the cursor where it is and only sets eof.
    m_bof = false;
    if (m_cur + 1 < m_view.size()) {
        setCursor(m_cur + 1);
        m_eof = false;
    } else {
        m_eof = true;
    }
}

void Query::prior()
{
    checkActive();
    checkBrowseMode();
    m_eof = false;
    if (m_cur > 0) {
        setCursor(m_cur - 1);
        m_bof = false;
    } else {
        m_bof = true;
    }
}

bool Query::moveTo(int recNo)
{
    checkActive();
    checkBrowseMode();
    // recNo is 1-based. Out of range returns false and leaves the cursor unchanged.
    if (recNo < 1 || recNo > m_view.size())
        return false;
    setCursor(recNo - 1);
    m_bof = m_eof = false;
    return true;
}

bool Query::matchLocate(int rowIndex, const QList<int>& fields, const QVariantList& values,
                        LocateOptions options) const
{
    const Qt::CaseSensitivity cs =
        options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = *m_fields[size_t(fields[i])];
        const QVariant v = cellAt(rowIndex, fields[i]);
        const QVariant& target = values.value(i);
        // Null matches only null.
        if (target.isNull() || v.isNull()) {
            if (target.isNull() != v.isNull())
                return false;
            continue;
        }
        // Text compares as text. With PartialKey, "São" matches "São Paulo".
        if (f.kind() == Field::Kind::String || f.kind() == Field::Kind::Memo) {
            const QString text = v.toString(), wanted = target.toString();
            if (options.testFlag(PartialKey) ? !text.startsWith(wanted, cs) : text.compare(wanted, cs) != 0)
                return false;
            continue;
        }
        // Other kinds convert the wanted value to the field's kind. A value that will not convert
        // is a mismatch, not an error.
        try {
            if (Field::compare(f.kind(), v, Field::convert(f.kind(), target), cs) != 0)
                return false;
        } catch (const DbError&) {
            return false;
        }
    }
    return true;
}

bool Query::locate(const QString& fieldNames, const QVariant& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    QList<int> idx;
    for (const QString& n : names)
        idx << fieldByName(n).index();
    // With one name the value is used whole; with several, values must be a list, one per name,
    // and missing ones compare as null.
    const QVariantList vals = names.size() == 1 ? QVariantList{values} : values.toList();
    // Scans in view order, so the first match is in the shown, filtered and sorted order.
    for (int i = 0; i < m_view.size(); ++i) {
        if (matchLocate(m_view.rowAt(i), idx, vals, options)) {
            setCursor(i);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// ---- filter and sort ----------------------------------------------------------------------------

void Query::setFilter(const QString& text)
{
    FilterExpression::parse(text); // a text that does not parse is refused even while closed
    const QString previous = m_filterText;
    m_filterText = text;
    // The filter is re-applied only while open and filtering; if that fails, the previous text is
    // restored.
    if (isActive() && m_filtered) {
        try {
            resetView();
        } catch (...) {
            m_filterText = previous;
            throw;
        }
    }
}

void Query::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    m_filtered = on;
    if (isActive()) {
        try {
            resetView();
        } catch (...) {
            m_filtered = !on;
            throw;
        }
    }
}

void Query::setFilterCaseInsensitive(bool on)
{
    if (on == m_filterCi)
        return;
    m_filterCi = on;
    if (isActive() && m_filtered)
        resetView();
}

void Query::setIndexFieldNames(const QString& fieldNames)
{
    const QString previous = m_indexFieldNames;
    m_indexFieldNames = fieldNames;
    if (!isActive())
        return;
    try {
        // Sort names are resolved before checkBrowseMode, so a bad name throws before any edit is
        // posted.
        std::vector<RowView::SortKey> keys = sortKeys(fieldNames);
        checkBrowseMode();
        emit viewAboutToBeSorted();
        // The current row's m_rows index survives sorting, so the cursor stays on the same row.
        const int current = m_cur >= 0 ? m_view.rowAt(m_cur) : -1;
        m_view.setSortKeys(std::move(keys));
        m_view.sort();
        if (current >= 0)
            m_cur = m_view.positionOf(current);
        emit viewSorted();
    } catch (...) {
        m_indexFieldNames = previous;
        throw;
    }
}

void Query::setSortField(const QString& fieldName, const QString& sortField)
{
    m_sortFields.insert(fieldName.toLower(), sortField);
}

std::vector<RowView::SortKey> Query::sortKeys(const QString& fieldNames) const
{
    std::vector<RowView::SortKey> keys = m_view.parseSort(fieldNames);
    for (RowView::SortKey& key : keys) {
        // A sort field replaces only the column; the direction is kept. With
        // setSortField("data_txt", "data"), the sort "data_txt desc" sorts by data descending.
        const QString by = m_sortFields.value(m_view.columns().at(key.column).name.toLower());
        if (!by.isEmpty())
            key.column = m_view.parseSort(by).front().column;
    }
    return keys;
}

FilterExpression Query::boundFilter() const
{
    if (!m_filtered)
        return {};
    return m_view.bindFilter(m_filterText, m_filterCi ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

void Query::bindView()
{
    QList<RowView::Column> columns;
    for (const auto& f : m_fields)
        columns.append({f->name(), f->kind()});
    m_view.setColumns(columns);
    // Filter and sort keys are both bound before either is installed, so a bad name throws before
    // the view gets a filter or keys.
    FilterExpression filter = boundFilter();
    std::vector<RowView::SortKey> keys = sortKeys(m_indexFieldNames);
    m_view.setFilter(std::move(filter));
    m_view.setSortKeys(std::move(keys));
}

void Query::showLoadedRows()
{
    try {
        bindView();
    } catch (...) {
        // A filter or sort naming a field the new result lacks: nothing is shown.
        m_rows.clear();
        m_view.clear();
        m_cur = -1;
        m_bof = m_eof = true;
        emit viewReset();
        throw;
    }
    m_view.rebuild();
}

void Query::resetView()
{
    checkBrowseMode();
    // The current row stays current if it still passes the filter; otherwise the first row, or
    // none, becomes current.
    const int current = m_cur >= 0 ? m_view.rowAt(m_cur) : -1;
    FilterExpression filter = boundFilter();
    emit viewAboutToBeReset();
    m_view.applyFilter(std::move(filter));
    const int pos = current >= 0 ? m_view.positionOf(current) : -1;
    m_cur = pos >= 0 ? pos : (m_view.isEmpty() ? -1 : 0);
    m_bof = m_eof = m_view.isEmpty();
    emit viewReset();
    emit scrolled();
}

void Query::placeRow(int pos)
{
    if (pos < 0)
        return;
    // A row that no longer passes the filter is removed from the view. Setting m_cur to -2, which
    // no target can equal, makes the setCursor below always emit scrolled.
    if (!m_view.passesFilter(m_view.rowAt(pos))) {
        emit rowAboutToBeRemoved(pos);
        m_view.removeAt(pos);
        m_cur = -2;
        emit rowRemoved(pos);
        setCursor(m_view.isEmpty() ? -1 : std::min(pos, m_view.size() - 1));
        return;
    }
    // A row that still passes moves to its sorted place, and the cursor follows it.
    const int target = m_view.sortedPosition(pos);
    if (target == pos)
        return;
    emit rowAboutToBeMoved(pos, target);
    m_view.move(pos, target);
    m_cur = target;
    emit rowMoved(pos, target);
    emit scrolled();
}

// ---- view access -----------------------------------------------------------------------------

QVariant Query::valueAt(int row, int fieldIndex) const
{
    // A position or field out of range gives null.
    if (row < 0 || row >= m_view.size() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return cellAt(m_view.rowAt(row), fieldIndex);
}

QString Query::textAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    const Field& f = *m_fields[size_t(fieldIndex)];
    const QVariant v = valueAt(row, fieldIndex);
    // Custom texts apply only when trueText is set; falseText is then used even if empty.
    if (f.kind() == Field::Kind::Boolean && !v.isNull()) {
        if (const FieldSettings* s = findSettings(f.name()); s && !s->trueText.isEmpty())
            return v.toBool() ? s->trueText : s->falseText;
    }
    return Field::format(f.kind(), v);
}
