#include "platform/data/Query.h"

#include "platform/data/Connection.h"
#include "platform/data/SqlSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace {

Field::Kind kindOfColumn(const QSqlField& f)
{
    switch (f.typeID()) {
    case 16:
        return Field::Kind::Boolean;
    case 17:
        return Field::Kind::Blob;
    case 20:
    case 26:
        return Field::Kind::Largeint;
    case 21:
        return Field::Kind::Smallint;
    case 23:
        return Field::Kind::Integer;
    case 25:
    case 114:
    case 3802:
        return Field::Kind::Memo;
    case 700:
    case 701:
    case 790:
        return Field::Kind::Float;
    case 1043:
        return f.length() > 0 ? Field::Kind::String : Field::Kind::Memo;
    case 1082:
        return Field::Kind::Date;
    case 1083:
        return Field::Kind::Time;
    case 1114:
    case 1184:
        return Field::Kind::DateTime;
    case 1700:
        // Delphi's BCD holds up to 18 digits with 4 decimals; wider numerics need FMTBCD.
        return f.length() > 0 && f.length() <= 18 && f.precision() <= 4 ? Field::Kind::Bcd
                                                                        : Field::Kind::FmtBcd;
    default:
        break;
    }
    return Field::Kind::String;
}

bool differs(Field::Kind kind, const QVariant& a, const QVariant& b)
{
    return a.isNull() != b.isNull() || (!a.isNull() && Field::compare(kind, a, b, Qt::CaseSensitive) != 0);
}

QString checkedName(const QString& name)
{
    if (!isPlainIdentifier(name))
        throw DbError(QStringLiteral("Nome \"%1\" não pode ser usado em SQL").arg(name));
    return name;
}

QStringList splitNames(const QString& text)
{
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    QStringList out;
    for (const QString& part : text.split(sep)) {
        const QString t = part.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

} // namespace

QVariant RowRef::value(const QString& fieldName) const
{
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
    close();
    m_sql = sql;
    m_paramNames = scanParamNames(sql);
    QVariantMap kept;
    for (const QString& name : std::as_const(m_paramNames))
        if (m_params.contains(name.toLower()))
            kept.insert(name.toLower(), m_params.value(name.toLower()));
    m_params = kept;
}

void Query::setParam(const QString& name, const QVariant& value)
{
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
    for (const QString& name : m_paramNames)
        out.insert(name, m_params.value(name.toLower()));
    return out;
}

void Query::setUpdateTable(const QString& table)
{
    if (!table.isEmpty())
        checkedName(table);
    m_updateTable = table;
    if (isActive())
        resolveTableInfo();
}

QString Query::updateTable() const
{
    return m_updateTable.isEmpty() ? m_derivedUpdateTable : m_updateTable;
}

void Query::setKeyFields(const QStringList& fields)
{
    for (const QString& f : fields)
        checkedName(f);
    m_keyFields = fields;
}

QStringList Query::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    return m_tableInfo && m_tableInfo->table == updateTable() ? m_tableInfo->primaryKey : QStringList();
}

void Query::addCalculatedField(const QString& name, Field::Kind kind, CalcFunction function)
{
    m_calcs.push_back({name.toLower(), kind, std::move(function)});
}

// ---- fields ---------------------------------------------------------------------------------

Query::FieldSettings& Query::settings(const QString& name)
{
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
    settings(fieldName).readOnly = readOnly ? 1 : 0;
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

void Query::buildFields(const QSqlRecord& record)
{
    struct Spec
    {
        QString name;
        Field::Kind kind;
        int size;
        QString table;
        bool calculated;
    };
    std::vector<Spec> specs;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        const Field::Kind kind = kindOfColumn(f);
        specs.push_back({f.name(), kind, kind == Field::Kind::String && f.length() > 0 ? f.length() : 0,
                         f.tableName(), false});
    }
    for (const CalcDef& c : m_calcs)
        specs.push_back({c.name, c.kind, 0, {}, true});

    bool same = specs.size() == m_fields.size();
    for (size_t i = 0; same && i < specs.size(); ++i)
        same = m_fields[i]->m_name == specs[i].name && m_fields[i]->m_kind == specs[i].kind;
    if (!same) {
        // Fields keep their addresses across reopen when the layout is the same, so controls
        // bound to them stay valid.
        m_fields.clear();
        m_fieldIndex.clear();
        for (size_t i = 0; i < specs.size(); ++i) {
            m_fields.emplace_back(new Field(this, int(i), specs[i].name, specs[i].kind));
            if (!m_fieldIndex.contains(specs[i].name.toLower()))
                m_fieldIndex.insert(specs[i].name.toLower(), int(i));
        }
    }
    for (size_t i = 0; i < specs.size(); ++i) {
        Field& f = *m_fields[i];
        f.m_size = specs[i].size;
        f.m_tableName = specs[i].table;
        f.m_calculated = specs[i].calculated;
    }
    m_dataFieldCount = record.count();
    resolveTableInfo();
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
    if (m_updateTable.isEmpty() && tables.size() == 1 && isPlainIdentifier(*tables.cbegin()))
        m_derivedUpdateTable = *tables.cbegin();

    const QString table = updateTable();
    if (table.isEmpty()) {
        m_tableInfo.reset();
    } else if (!m_tableInfo || m_tableInfo->table != table) {
        try {
            m_tableInfo = std::make_shared<TableInfo>(loadTableInfo(*m_connection, table));
        } catch (const DbError& e) {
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
    if (!m_tableInfo || m_tableInfo->table != updateTable())
        throw DbError(QStringLiteral("A consulta não tem tabela de atualização definida"));
    return m_tableInfo.get();
}

void Query::computeCalculated(Row& row) const
{
    if (m_calcs.empty())
        return;
    const RowRef ref(this, &row.values);
    for (size_t c = 0; c < m_calcs.size(); ++c) {
        QVariant v;
        try {
            v = Field::convert(m_calcs[c].kind, m_calcs[c].function(ref));
        } catch (const DbError&) {
        }
        row.values[m_dataFieldCount + int(c)] = v;
    }
}

// ---- open, close, refresh --------------------------------------------------------------------

namespace {
QVariantMap boundParams(const QStringList& names, const QVariantMap& values)
{
    QVariantMap out;
    for (const QString& name : names)
        out.insert(name, values.value(name.toLower()));
    return out;
}
} // namespace

void Query::loadRows(QSqlQuery& q)
{
    const int total = fieldCount();
    std::vector<Row> rows;
    if (q.size() > 0)
        rows.reserve(size_t(q.size()));
    while (q.next()) {
        Row r;
        r.values.resize(total);
        for (int c = 0; c < m_dataFieldCount; ++c) {
            QVariant v = q.value(c);
            if (!v.isNull())
                r.values[c] = std::move(v);
        }
        computeCalculated(r);
        r.original = r.values;
        rows.push_back(std::move(r));
    }
    m_rows = std::move(rows);
}

void Query::open()
{
    if (isActive())
        return;
    QSqlQuery& q = m_connection->preparedQuery(m_sql, boundParams(m_paramNames, m_params));
    buildFields(q.record());
    emit viewAboutToBeReset();
    loadRows(q);
    m_changeCounter = 0;
    std::vector<int> view;
    try {
        view = computeView();
    } catch (...) {
        m_rows.clear();
        emit viewReset();
        throw;
    }
    m_view = std::move(view);
    m_cur = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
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
    m_view.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_editBackup.clear();
    setState(State::Inactive);
    emit viewReset();
    emit afterClose();
}

void Query::refresh()
{
    checkActive();
    checkBrowseMode();
    if (updatesPending())
        throw DbError(QStringLiteral("Há alterações pendentes: grave ou cancele antes de atualizar"));
    const QStringList keys = keyFields();
    QList<int> keyIdx;
    for (const QString& k : keys)
        if (Field* f = findField(k))
            keyIdx << f->index();
    QVariantList keyVals;
    if (m_cur >= 0 && keyIdx.size() == keys.size() && !keys.isEmpty())
        for (int i : std::as_const(keyIdx))
            keyVals << m_rows[size_t(m_view[size_t(m_cur)])].values.at(i);
    const int oldRecNo = recNo();

    QSqlQuery& q = m_connection->preparedQuery(m_sql, boundParams(m_paramNames, m_params));
    buildFields(q.record());
    emit viewAboutToBeReset();
    loadRows(q);
    m_view = computeView();
    int cur = m_view.empty() ? -1 : std::clamp(oldRecNo, 1, int(m_view.size())) - 1;
    if (!keyVals.isEmpty()) {
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (matchLocate(m_rows[size_t(m_view[i])], keyIdx, keyVals, {})) {
                cur = int(i);
                break;
            }
        }
    }
    m_cur = cur;
    m_bof = m_eof = m_view.empty();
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
    if (cur == m_cur)
        return;
    m_cur = cur;
    if (emitScroll)
        emit scrolled();
}

void Query::checkBrowseMode()
{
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
    setCursor(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
}

void Query::last()
{
    checkActive();
    checkBrowseMode();
    setCursor(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void Query::next()
{
    checkActive();
    checkBrowseMode();
    m_bof = false;
    if (m_cur + 1 < int(m_view.size())) {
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
    if (recNo < 1 || recNo > int(m_view.size()))
        return false;
    setCursor(recNo - 1);
    m_bof = m_eof = false;
    return true;
}

bool Query::matchLocate(const Row& row, const QList<int>& fields, const QVariantList& values,
                        LocateOptions options) const
{
    const Qt::CaseSensitivity cs =
        options.testFlag(CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < fields.size(); ++i) {
        const Field& f = *m_fields[size_t(fields[i])];
        const QVariant& v = row.values.at(fields[i]);
        const QVariant& target = values.value(i);
        if (target.isNull() || v.isNull()) {
            if (target.isNull() != v.isNull())
                return false;
            continue;
        }
        if (f.kind() == Field::Kind::String || f.kind() == Field::Kind::Memo) {
            const QString text = v.toString(), wanted = target.toString();
            if (options.testFlag(PartialKey) ? !text.startsWith(wanted, cs) : text.compare(wanted, cs) != 0)
                return false;
            continue;
        }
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
    const QVariantList vals = names.size() == 1 ? QVariantList{values} : values.toList();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (matchLocate(m_rows[size_t(m_view[i])], idx, vals, options)) {
            setCursor(int(i));
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// ---- current row and editing ---------------------------------------------------------------------

Query::Row& Query::currentRowData()
{
    return m_rows[size_t(m_view[size_t(m_cur)])];
}

const Query::Row* Query::currentRowPtr() const
{
    return m_cur < 0 ? nullptr : &m_rows[size_t(m_view[size_t(m_cur)])];
}

void Query::setFieldValue(int index, const QVariant& value)
{
    checkActive();
    if (m_state == State::Browse)
        throw DbError(QStringLiteral("A consulta não está em modo de edição ou inserção"));
    Row& r = currentRowData();
    r.values[index] = value;
    computeCalculated(r);
    m_modified = true;
    emit dataChanged(index);
    emit rowChanged(m_cur);
}

void Query::edit()
{
    checkActive();
    if (m_state != State::Browse)
        return;
    if (m_view.empty()) {
        append();
        return;
    }
    m_editBackup = currentRowData().values;
    m_modified = false;
    setState(State::Edit);
}

void Query::append()
{
    checkActive();
    checkBrowseMode();
    Row r;
    r.values.resize(fieldCount());
    r.status = RowStatus::Inserted;
    if (m_defaultValues)
        evaluateDefaults(r);
    computeCalculated(r);
    const int pos = int(m_view.size());
    emit rowAboutToBeInserted(pos);
    m_rows.push_back(std::move(r));
    m_view.push_back(int(m_rows.size()) - 1);
    emit rowInserted(pos);
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Insert);
    setCursor(pos);
}

void Query::evaluateDefaults(Row& row)
{
    QStringList exprs;
    QList<int> targets;
    for (const auto& f : m_fields) {
        if (f->isWritable() && !f->defaultExpression().isEmpty()) {
            // The expression is the server's own catalog text (pg_get_expr), not user input.
            exprs << f->defaultExpression();
            targets << f->index();
        }
    }
    if (exprs.isEmpty())
        return;
    QSqlQuery q = m_connection->query(QStringLiteral("select ") + exprs.join(QStringLiteral(", ")));
    if (!q.next())
        return;
    for (int i = 0; i < targets.size(); ++i) {
        const QVariant v = q.value(i);
        row.values[targets[i]] = v.isNull() ? QVariant() : Field::convert(field(targets[i]).kind(), v);
    }
}

void Query::checkRequired(const Row& row) const
{
    for (const auto& f : m_fields)
        if (f->isRequired() && row.values.at(f->index()).isNull())
            throw DbError(QStringLiteral("O campo \"%1\" precisa ter um valor").arg(f->displayLabel()));
}

void Query::post()
{
    checkActive();
    if (m_state == State::Browse)
        return;
    Row& r = currentRowData();
    checkRequired(r);
    const RowStatus before = r.status;
    const quint64 seqBefore = r.changeSeq;
    if (m_state == State::Edit && r.status == RowStatus::Unmodified) {
        bool changed = false;
        for (int i = 0; i < m_dataFieldCount && !changed; ++i)
            changed = differs(field(i).kind(), r.values.at(i), r.original.value(i));
        if (changed)
            r.status = RowStatus::Modified;
    }
    if (r.status != RowStatus::Unmodified && r.changeSeq == 0)
        r.changeSeq = ++m_changeCounter;
    if (!m_cachedUpdates && r.status != RowStatus::Unmodified) {
        try {
            const QList<QVariant> returned = writeRow(r);
            if (!returned.isEmpty())
                r.values = returned;
        } catch (...) {
            r.status = before;
            r.changeSeq = seqBefore;
            throw;
        }
        markClean(r);
        emit rowChanged(m_cur);
        emit dataChanged(-1);
    }
    m_editBackup.clear();
    m_modified = false;
    setState(State::Browse);
    placeRow(m_cur);
    emit afterPost();
}

void Query::cancel()
{
    if (m_state == State::Browse || m_state == State::Inactive)
        return;
    if (m_state == State::Insert) {
        const int pos = m_cur;
        const int rowIndex = m_view[size_t(pos)];
        emit rowAboutToBeRemoved(pos);
        m_view.erase(m_view.begin() + pos);
        eraseRows({rowIndex});
        m_cur = -2; // forces the scroll signal below
        emit rowRemoved(pos);
        setState(State::Browse);
        setCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    } else {
        currentRowData().values = m_editBackup;
        m_editBackup.clear();
        emit rowChanged(m_cur);
        emit dataChanged(-1);
        setState(State::Browse);
    }
    m_modified = false;
    emit afterCancel();
}

void Query::remove()
{
    checkActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.empty())
        throw DbError(QStringLiteral("Não há registro para excluir"));
    Row& r = currentRowData();
    if (m_state == State::Edit) {
        r.values = m_editBackup;
        m_editBackup.clear();
        m_modified = false;
        setState(State::Browse);
    }
    const int pos = m_cur;
    const int rowIndex = m_view[size_t(pos)];
    bool erase = r.status == RowStatus::Inserted;
    if (!m_cachedUpdates) {
        const RowStatus before = r.status;
        r.status = RowStatus::Deleted;
        try {
            writeRow(r);
        } catch (...) {
            r.status = before;
            throw;
        }
        erase = true;
    } else if (!erase) {
        r.status = RowStatus::Deleted;
        r.changeSeq = ++m_changeCounter;
    }
    emit rowAboutToBeRemoved(pos);
    m_view.erase(m_view.begin() + pos);
    if (erase)
        eraseRows({rowIndex});
    m_cur = -2;
    emit rowRemoved(pos);
    setCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
    m_eof = m_view.empty();
    emit afterDelete();
}

void Query::eraseRows(const std::vector<int>& rowIndices)
{
    if (rowIndices.empty())
        return;
    std::vector<int> remap(m_rows.size(), 0);
    std::vector<char> gone(m_rows.size(), 0);
    for (int i : rowIndices)
        gone[size_t(i)] = 1;
    std::vector<Row> kept;
    kept.reserve(m_rows.size() - rowIndices.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        remap[i] = gone[i] ? -1 : int(kept.size());
        if (!gone[i])
            kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    std::vector<int> view;
    view.reserve(m_view.size());
    for (int i : m_view)
        if (remap[size_t(i)] >= 0)
            view.push_back(remap[size_t(i)]);
    m_view = std::move(view);
}

void Query::markClean(Row& row)
{
    row.status = RowStatus::Unmodified;
    row.changeSeq = 0;
    row.original = row.values;
}

// ---- writing ------------------------------------------------------------------------------------

QList<QVariant> Query::keyValues(const Row& row) const
{
    QList<QVariant> out;
    for (const QString& k : keyFields()) {
        const Field* f = findField(k);
        if (!f)
            throw DbError(QStringLiteral("O campo chave \"%1\" não está na consulta").arg(k));
        out << row.original.value(f->index());
    }
    return out;
}

QList<QVariant> Query::writeRow(const Row& row)
{
    const TableInfo* info = tableInfo();
    const QString table = checkedName(info->table);
    QVariantMap params;
    auto bind = [&params](const QVariant& v) {
        const QString name = QStringLiteral("p%1").arg(params.size());
        params.insert(name, v);
        return QLatin1Char(':') + name;
    };
    auto whereKey = [&] {
        const QStringList keys = keyFields();
        if (keys.isEmpty())
            throw DbError(QStringLiteral("A tabela \"%1\" não tem chave para gravar").arg(table));
        const QList<QVariant> vals = keyValues(row);
        QStringList terms;
        for (int i = 0; i < keys.size(); ++i)
            terms << checkedName(keys[i]) + QStringLiteral(" = ") + bind(vals[i]);
        return QStringLiteral(" where ") + terms.join(QStringLiteral(" and "));
    };
    auto checkOne = [&](const QSqlQuery& q) {
        if (q.numRowsAffected() != 1)
            throw DbError(QStringLiteral("O registro da tabela \"%1\" não foi encontrado: foi alterado ou "
                                         "excluído por outro usuário")
                              .arg(table));
    };

    if (row.status == RowStatus::Deleted) {
        checkOne(m_connection->preparedQuery(QStringLiteral("delete from ") + table + whereKey(), params));
        return {};
    }
    QStringList cols, values, returning;
    QList<int> returnedFields;
    for (const auto& f : m_fields) {
        if (!f->isWritable())
            continue;
        const QVariant& v = row.values.at(f->index());
        if (row.status == RowStatus::Inserted) {
            returning << checkedName(f->name());
            returnedFields << f->index();
            // Nulls of columns with a default are left out so that the server fills them.
            if (v.isNull() && !f->defaultExpression().isEmpty())
                continue;
            cols << checkedName(f->name());
            values << bind(v);
        } else if (differs(f->kind(), v, row.original.value(f->index()))) {
            cols << checkedName(f->name()) + QStringLiteral(" = ") + bind(v);
        }
    }
    if (row.status == RowStatus::Modified) {
        if (!cols.isEmpty())
            checkOne(m_connection->preparedQuery(
                QStringLiteral("update %1 set %2").arg(table, cols.join(QStringLiteral(", "))) + whereKey(),
                params));
        return {};
    }
    const QString sql =
        cols.isEmpty() ? QStringLiteral("insert into %1 default values").arg(table)
                       : QStringLiteral("insert into %1 (%2) values (%3)")
                             .arg(table, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    QSqlQuery& q = m_connection->preparedQuery(
        sql + QStringLiteral(" returning ") + returning.join(QStringLiteral(", ")), params);
    QList<QVariant> out = row.values;
    if (q.next()) {
        for (int i = 0; i < returnedFields.size(); ++i) {
            const QVariant v = q.value(i);
            out[returnedFields[i]] = v.isNull() ? QVariant() : v;
        }
    }
    Row tmp;
    tmp.values = out;
    computeCalculated(tmp);
    return tmp.values;
}

void Query::runInTransaction(const std::function<void()>& work)
{
    QSqlDatabase db = m_connection->database();
    if (!db.transaction()) {
        const QSqlError err = db.lastError();
        m_connection->noteError(err);
        throw DbError::fromSqlError(err);
    }
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QSqlError err = db.lastError();
        m_connection->noteError(err);
        db.rollback();
        throw DbError::fromSqlError(err);
    }
}

bool Query::updatesPending() const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].status == RowStatus::Unmodified)
            continue;
        // The row being inserted counts only once it is posted.
        if (m_state == State::Insert && m_cur >= 0 && m_view[size_t(m_cur)] == int(i))
            continue;
        return true;
    }
    return false;
}

void Query::applyUpdates()
{
    checkActive();
    checkBrowseMode();
    std::vector<int> order;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].status != RowStatus::Unmodified)
            order.push_back(int(i));
    if (order.empty())
        return;
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return m_rows[size_t(a)].changeSeq < m_rows[size_t(b)].changeSeq; });
    // Server answers are kept aside until the commit, so a failure leaves the cache as it was.
    std::vector<std::pair<int, QList<QVariant>>> returned;
    // One statement is atomic by itself; several go in one transaction.
    if (order.size() == 1)
        returned.emplace_back(order.front(), writeRow(m_rows[size_t(order.front())]));
    else
        runInTransaction([&] {
            for (int i : order)
                returned.emplace_back(i, writeRow(m_rows[size_t(i)]));
        });
    std::vector<int> deleted;
    for (auto& [i, values] : returned) {
        Row& r = m_rows[size_t(i)];
        if (r.status == RowStatus::Deleted) {
            deleted.push_back(i);
            continue;
        }
        if (!values.isEmpty())
            r.values = std::move(values);
        markClean(r);
    }
    std::vector<char> refreshed(m_rows.size(), 0);
    for (const auto& [i, values] : returned)
        refreshed[size_t(i)] = 1;
    // Server-filled values (keys, defaults) of inserted rows reach the views.
    for (int pos = 0; pos < int(m_view.size()); ++pos)
        if (refreshed[size_t(m_view[size_t(pos)])])
            emit rowChanged(pos);
    eraseRows(deleted);
    emit dataChanged(-1);
    emit afterApplyUpdates();
}

void Query::cancelUpdates()
{
    checkActive();
    if (m_state != State::Browse)
        cancel();
    std::vector<int> inserted;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        if (r.status == RowStatus::Inserted)
            inserted.push_back(int(i));
        else if (r.status != RowStatus::Unmodified)
            r.values = r.original;
        r.status = RowStatus::Unmodified;
        r.changeSeq = 0;
    }
    emit viewAboutToBeReset();
    eraseRows(inserted);
    m_view = computeView();
    m_cur = m_view.empty() ? -1 : std::min(std::max(m_cur, 0), int(m_view.size()) - 1);
    m_bof = m_eof = m_view.empty();
    emit viewReset();
    emit scrolled();
}

// ---- filter and sort ----------------------------------------------------------------------------

void Query::setFilter(const QString& text)
{
    FilterExpression parsed = FilterExpression::parse(text);
    const QString previous = m_filterText;
    m_filterText = text;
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

void Query::setIndexFieldNames(const QString& spec)
{
    const QString previous = m_indexFieldNames;
    m_indexFieldNames = spec;
    if (!isActive())
        return;
    try {
        std::vector<SortKey> keys = parseSortKeys();
        checkBrowseMode();
        emit viewAboutToBeSorted();
        const int current = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
        m_sortKeys = std::move(keys);
        sortView(m_view);
        if (current >= 0)
            m_cur = int(std::find(m_view.begin(), m_view.end(), current) - m_view.begin());
        emit viewSorted();
    } catch (...) {
        m_indexFieldNames = previous;
        throw;
    }
}

std::vector<Query::SortKey> Query::parseSortKeys() const
{
    std::vector<SortKey> keys;
    for (const QString& item : splitNames(m_indexFieldNames)) {
        const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const Field& f = fieldByName(words.first());
        bool desc = false;
        if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            desc = true;
        else if (words.size() > 2 ||
                 (words.size() == 2 && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0))
            throw DbError(QStringLiteral("Ordenação inválida: \"%1\"").arg(item));
        keys.push_back({f.index(), desc});
    }
    return keys;
}

bool Query::rowLess(int a, int b, const FoldedKeys* folded) const
{
    const Row& ra = m_rows[size_t(a)];
    const Row& rb = m_rows[size_t(b)];
    for (size_t k = 0; k < m_sortKeys.size(); ++k) {
        const SortKey& key = m_sortKeys[k];
        const Field::Kind kind = m_fields[size_t(key.field)]->kind();
        const QVariant& va = ra.values.at(key.field);
        const QVariant& vb = rb.values.at(key.field);
        const bool text = kind == Field::Kind::String || kind == Field::Kind::Memo;
        int c;
        if (text && folded) {
            // Most pairs differ in their first characters: decide on the packed prefix alone.
            const quint64 pa = folded->prefix[k][size_t(a)], pb = folded->prefix[k][size_t(b)];
            if (pa != pb)
                return key.descending ? pa > pb : pa < pb;
            // Equal case-folded text keeps the load order (the sort is stable).
            c = pa == 0 ? Field::compare(kind, va, vb, Qt::CaseInsensitive)
                        : QString::compare(folded->text[k][size_t(a)], folded->text[k][size_t(b)]);
        } else {
            c = Field::compare(kind, va, vb, Qt::CaseInsensitive);
        }
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

void Query::sortView(std::vector<int>& view) const
{
    if (m_sortKeys.empty())
        return;
    // Case folding once per row, not once per comparison, keeps 100,000-row sorts quick.
    FoldedKeys folded;
    folded.text.resize(m_sortKeys.size());
    folded.prefix.resize(m_sortKeys.size());
    for (size_t k = 0; k < m_sortKeys.size(); ++k) {
        const int field = m_sortKeys[k].field;
        const Field::Kind kind = m_fields[size_t(field)]->kind();
        if (kind != Field::Kind::String && kind != Field::Kind::Memo)
            continue;
        folded.text[k].resize(m_rows.size());
        folded.prefix[k].resize(m_rows.size());
        for (int i : view) {
            const QVariant& v = m_rows[size_t(i)].values.at(field);
            if (v.isNull())
                continue; // prefix 0: nulls first
            const QString f = v.toString().toCaseFolded();
            quint64 p = 0; // 0 also for empty text; such pairs take the full comparison
            for (int c = 0; c < 4 && c < f.size(); ++c)
                p |= quint64(f.at(c).unicode()) << (48 - 16 * c);
            folded.prefix[k][size_t(i)] = p;
            folded.text[k][size_t(i)] = f;
        }
    }
    std::stable_sort(view.begin(), view.end(), [&](int a, int b) { return rowLess(a, b, &folded); });
}

std::vector<int> Query::computeView()
{
    std::optional<FilterExpression> expr;
    if (m_filtered && !m_filterText.trimmed().isEmpty()) {
        expr = FilterExpression::parse(m_filterText);
        QList<FilterExpression::Column> columns;
        for (const auto& f : m_fields)
            columns.append({f->name(), f->kind()});
        expr->bind(columns, m_filterCi ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
    std::vector<SortKey> keys = parseSortKeys();
    std::vector<int> view;
    view.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        if (r.status != RowStatus::Deleted && (!expr || expr->matches(r.values)))
            view.push_back(int(i));
    }
    m_sortKeys = std::move(keys);
    m_filterExpr = std::move(expr);
    sortView(view);
    return view;
}

void Query::resetView()
{
    checkBrowseMode();
    const int current = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
    std::vector<int> view = computeView();
    emit viewAboutToBeReset();
    m_view = std::move(view);
    auto it = std::find(m_view.begin(), m_view.end(), current);
    m_cur = it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0);
    m_bof = m_eof = m_view.empty();
    emit viewReset();
    emit scrolled();
}

void Query::placeRow(int pos)
{
    if (pos < 0)
        return;
    const int rowIndex = m_view[size_t(pos)];
    if (m_filterExpr && !m_filterExpr->matches(m_rows[size_t(rowIndex)].values)) {
        emit rowAboutToBeRemoved(pos);
        m_view.erase(m_view.begin() + pos);
        m_cur = -2;
        emit rowRemoved(pos);
        setCursor(m_view.empty() ? -1 : std::min(pos, int(m_view.size()) - 1));
        return;
    }
    if (m_sortKeys.empty())
        return;
    std::vector<int> others = m_view;
    others.erase(others.begin() + pos);
    const auto at = std::upper_bound(others.begin(), others.end(), rowIndex,
                                     [this](int a, int b) { return rowLess(a, b); });
    const int target = int(at - others.begin());
    if (target == pos)
        return;
    emit rowAboutToBeMoved(pos, target);
    others.insert(others.begin() + target, rowIndex);
    m_view = std::move(others);
    m_cur = target;
    emit rowMoved(pos, target);
    emit scrolled();
}

// ---- view access -----------------------------------------------------------------------------

QVariant Query::valueAt(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return m_rows[size_t(m_view[size_t(row)])].values.value(fieldIndex);
}

QString Query::textAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return Field::format(m_fields[size_t(fieldIndex)]->kind(), valueAt(row, fieldIndex));
}
