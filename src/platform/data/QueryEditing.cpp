/*
 * Runs the current-row editing cycle of Query. edit or append puts the query into Edit or Insert
 * state, setFieldValue changes the current row, and post or cancel returns it to Browse. edit
 * keeps the row's values in m_editBackup, so cancel, and remove while editing, can restore them.
 * post and remove either leave rows pending for applyUpdates (cached updates) or write them at
 * once through writeRows, restoring status and change sequence if the write throws. eraseRows
 * drops rows from storage and renumbers the view so its indices stay valid.
 */
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QSqlQuery>
#include <algorithm>

// ---- current row and editing ---------------------------------------------------------------------

Query::Row& Query::currentRowData()
{
    // m_cur is a position in the view; rowAt maps it to the index in m_rows that row() takes.
    return row(m_view.rowAt(m_cur));
}

const Query::Row* Query::currentRowPtr() const
{
    // Answers nullptr when there is no current row, as after the view empties and the cursor is
    // set to -1.
    return m_cur < 0 ? nullptr : &row(m_view.rowAt(m_cur));
}

void Query::setFieldValue(int index, const QVariant& value)
{
    checkActive();
    if (m_state == State::Browse)
        throw DbError(QStringLiteral("A consulta não está em modo de edição ou inserção"));
    Row& r = currentRowData();
    r.values[index] = value;
    // Calculated values are recomputed on every change, and the view is told its source rows
    // changed before the signals go out.
    computeCalculated(r);
    m_view.sourceChanged();
    m_modified = true;
    emit dataChanged(index);
    emit rowChanged(m_cur);
}

void Query::edit()
{
    checkActive();
    if (m_state != State::Browse)
        return;
    // Editing an empty view starts an insert instead, so after edit there is always a current row
    // to write into.
    if (m_view.isEmpty()) {
        append();
        return;
    }
    // A copy of the values as they were before editing; cancel and remove put it back.
    m_editBackup = currentRowData().values;
    m_modified = false;
    setState(State::Edit);
}

void Query::append()
{
    checkActive();
    checkBrowseMode();
    Row r;
    // The new row starts with one null value per field; status Inserted makes post or applyUpdates
    // send an insert for it.
    r.values.resize(fieldCount());
    r.status = RowStatus::Inserted;
    if (m_defaultValues)
        evaluateDefaults(r);
    computeCalculated(r);
    // The row goes at the end of the view: with 5 rows it takes position 5, and its storage index
    // is the last slot of m_rows.
    const int pos = m_view.size();
    emit rowAboutToBeInserted(pos);
    m_rows.push_back(RowSlot{std::make_unique<Row>(std::move(r)), -1});
    m_view.insert(pos, int(m_rows.size()) - 1);
    emit rowInserted(pos);
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Insert);
    setCursor(pos);
}

void Query::evaluateDefaults(Row& row)
{
    // The default expressions of writable fields are evaluated in one select: two such fields give
    // "select e1, e2", and result column i goes to field targets[i].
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
    // When the select returns no row, the fields keep their null values.
    if (!q.next())
        return;
    for (int i = 0; i < targets.size(); ++i) {
        const QVariant v = q.value(i);
        row.values[targets[i]] = v.isNull() ? QVariant() : Field::convert(field(targets[i]).kind(), v);
    }
}

void Query::checkRequired(const Row& row) const
{
    // Throws on the first required field that is null, naming it by its display label.
    for (const auto& f : m_fields)
        if (f->isRequired() && row.values.at(f->index()).isNull())
            throw DbError(QStringLiteral("O campo \"%1\" precisa ter um valor").arg(f->displayLabel()));
}

void Query::post()
{
    checkActive();
    if (m_state == State::Browse)
        return;
    emit aboutToPost();
    Row& r = currentRowData();
    checkRequired(r);
    // Status and change sequence are saved so that a failed write leaves the row exactly as it
    // was.
    const RowStatus before = r.status;
    const quint32 seqBefore = r.changeSeq;
    // An edited clean row becomes Modified only if one of the first m_dataFieldCount values really
    // differs from its original; posting an edit with no change sends nothing.
    if (m_state == State::Edit && r.status == RowStatus::Unmodified) {
        bool changed = false;
        for (int i = 0; i < m_dataFieldCount && !changed; ++i)
            changed = valueChanged(field(i).kind(), r.original.value(i), r.values.at(i));
        if (changed)
            r.status = RowStatus::Modified;
    }
    // Each pending row gets one number from a rising counter, the order applyUpdates writes in; a
    // row already pending keeps its earlier number.
    if (r.status != RowStatus::Unmodified && r.changeSeq == 0)
        r.changeSeq = ++m_changeCounter;
    // writeRows answers false when it joined a caller's transaction; then settling waits for that
    // transaction to end.
    if (!m_cachedUpdates && r.status != RowStatus::Unmodified) {
        bool final;
        try {
            final = writeRows({m_view.rowAt(m_cur)});
        } catch (...) {
            r.status = before;
            r.changeSeq = seqBefore;
            throw;
        }
        if (final) {
            settleWrites();
            emit dataChanged(-1);
        }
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
        const int rowIndex = m_view.rowAt(pos);
        emit rowAboutToBeRemoved(pos);
        m_view.removeAt(pos);
        eraseRows({rowIndex});
        m_cur = -2; // forces the scroll signal below
        emit rowRemoved(pos);
        setState(State::Browse);
        // The cursor keeps its position, or takes the new last row: removing position 2 of 3 rows
        // leaves 2 rows and the cursor on 1; an empty view gives -1.
        setCursor(m_view.isEmpty() ? -1 : std::min(pos, m_view.size() - 1));
    } else {
        // Cancelling an edit restores the backup taken by edit.
        currentRowData().values = m_editBackup;
        m_view.sourceChanged();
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
    // Removing the row being inserted is the same as cancelling it.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_view.isEmpty())
        throw DbError(QStringLiteral("Não há registro para excluir"));
    Row& r = currentRowData();
    m_view.sourceChanged();
    // Unposted edits are discarded first, so the delete works from the values the row had before
    // editing.
    if (m_state == State::Edit) {
        r.values = m_editBackup;
        m_editBackup.clear();
        m_modified = false;
        setState(State::Browse);
    }
    const int pos = m_cur;
    const int rowIndex = m_view.rowAt(pos);
    // A row the server never saw goes at once; the others wait for their delete to be final.
    const bool erase = r.status == RowStatus::Inserted && !r.written;
    bool final = false;
    if (!erase) {
        const RowStatus before = r.status;
        const quint32 seqBefore = r.changeSeq;
        // A deleted row leaves the view but stays in m_rows with status Deleted, until its write
        // is settled or, with cached updates, until applyUpdates.
        r.status = RowStatus::Deleted;
        r.changeSeq = ++m_changeCounter;
        if (!m_cachedUpdates) {
            try {
                final = writeRows({rowIndex});
            } catch (...) {
                r.status = before;
                r.changeSeq = seqBefore;
                throw;
            }
        }
    }
    emit rowAboutToBeRemoved(pos);
    m_view.removeAt(pos);
    if (erase)
        eraseRows({rowIndex});
    m_cur = -2;
    emit rowRemoved(pos);
    setCursor(m_view.isEmpty() ? -1 : std::min(pos, m_view.size() - 1));
    // Settling happens after the cursor moves; settleWrites erases the deleted row from storage
    // and renumbers the view.
    if (final)
        settleWrites();
    m_eof = m_view.isEmpty();
    emit afterDelete();
}

void Query::eraseRows(const std::vector<int>& rowIndices)
{
    if (rowIndices.empty())
        return;
    // remap takes each old storage index to its new one, or -1 if erased: with 4 rows, erasing 1
    // gives {0, -1, 1, 2}.
    std::vector<int> remap(m_rows.size(), 0);
    std::vector<char> gone(m_rows.size(), 0);
    for (int i : rowIndices)
        gone[size_t(i)] = 1;
    std::vector<RowSlot> kept;
    kept.reserve(m_rows.size() - rowIndices.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        remap[i] = gone[i] ? -1 : int(kept.size());
        if (!gone[i])
            kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    m_view.renumber(remap);
}

void Query::markClean(Row& row)
{
    // The current values become the new baseline, and changeSeq 0 lets post give the row a fresh
    // number on its next change.
    row.status = RowStatus::Unmodified;
    row.changeSeq = 0;
    row.original = row.values;
}
