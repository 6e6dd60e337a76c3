#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/data/TableCatalog.h"
#include "platform/data/TransactionScope.h"

#include <QSqlQuery>
#include <algorithm>

namespace {
void expectOneRow(const QSqlQuery& q, const QString& table)
{
    if (q.numRowsAffected() != 1)
        throw DbError(QStringLiteral("O registro da tabela \"%1\" não foi encontrado: foi alterado ou "
                                     "excluído por outro usuário")
                          .arg(table));
}
} // namespace

QList<WriteColumn> Query::writeColumns() const
{
    QList<WriteColumn> columns;
    columns.reserve(fieldCount());
    for (const auto& f : m_fields)
        columns.append({f->name(), f->kind(), f->isWritable(), !f->defaultExpression().isEmpty()});
    return columns;
}

WriteKey Query::writeKey(const QList<QVariant>& values) const
{
    WriteKey key;
    key.names = keyFields();
    for (const QString& k : std::as_const(key.names)) {
        const Field* f = findField(k);
        if (!f)
            throw DbError(QStringLiteral("O campo chave \"%1\" não está na consulta").arg(k));
        key.values << values.value(f->index());
    }
    return key;
}

// Sends one row's change and keeps what the server now holds beside the row, in row.written,
// until the write is final.
void Query::writeRow(int rowIndex)
{
    Row& r = row(rowIndex);
    const PendingWrite* w = r.written.get();
    if (w && w->status == RowStatus::Deleted)
        return;
    const QString table = tableInfo()->table;
    // Where the server's copy of the row stands, and what it was last sent.
    const QList<QVariant>& server = w ? w->server : r.original;
    const QList<QVariant>& sent = w ? w->sent : r.original;

    if (r.status == RowStatus::Deleted) {
        const WriteStatement s = deleteStatement(table, writeKey(server));
        expectOneRow(m_connection->preparedQuery(s.sql, s.params), table);
        r.written.reset(new PendingWrite{RowStatus::Deleted, {}, {}});
        return;
    }
    const QList<WriteColumn> columns = writeColumns();
    if (!w && r.status == RowStatus::Inserted) {
        const WriteStatement s = insertStatement(table, columns, r.values);
        QSqlQuery& q = m_connection->preparedQuery(s.sql, s.params);
        QList<QVariant> answered = r.values;
        if (q.next()) {
            for (int i = 0; i < s.returned.size(); ++i) {
                const QVariant v = q.value(i);
                answered[s.returned[i]] = v.isNull() ? QVariant() : v;
            }
        }
        r.written.reset(new PendingWrite{RowStatus::Inserted, r.values, std::move(answered)});
        return;
    }
    if (const auto s = updateStatement(table, columns, r.values, sent, writeKey(server)))
        expectOneRow(m_connection->preparedQuery(s->sql, s->params), table);
    QList<QVariant> now = server;
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].writable && valueChanged(columns[i].kind, sent.value(i), r.values.at(i)))
            now[i] = r.values.at(i);
    r.written.reset(new PendingWrite{w ? w->status : RowStatus::Modified, r.values, std::move(now)});
}

// Writes the rows in one transaction: the caller's when one is open, else a transaction of its
// own (none for a single row, which one statement keeps whole). Answers whether the writes are
// final; inside the caller's transaction they become final when it commits.
bool Query::writeRows(const std::vector<int>& rowIndices)
{
    const bool joined = m_connection->inTransaction();
    if (!joined && rowIndices.size() == 1) {
        try {
            writeRow(rowIndices.front());
        } catch (...) {
            forgetWrites();
            throw;
        }
        return true;
    }
    if (joined)
        listenForTransactionEnd();
    try {
        TransactionScope scope(*m_connection);
        for (int i : rowIndices)
            writeRow(i);
        scope.commit();
    } catch (...) {
        if (!joined)
            forgetWrites();
        throw;
    }
    return !joined;
}

void Query::listenForTransactionEnd()
{
    if (m_awaitingTransaction)
        return;
    m_connection->onTransactionEnd(this, [this](bool committed) {
        m_awaitingTransaction = false;
        if (!committed)
            forgetWrites();
        else if (settleWrites())
            emit dataChanged(-1);
    });
    m_awaitingTransaction = true;
}

// The writes are final: the rows take the server's answers and become clean, deleted rows go.
// A row changed again since its last write stays pending with the server's copy as its old
// values. Answers whether any row changed.
bool Query::settleWrites()
{
    std::vector<int> gone;
    std::vector<char> refreshed;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_rows[i].row || !m_rows[i].row->written)
            continue;
        Row& r = *m_rows[i].row;
        m_view.sourceChanged();
        const std::unique_ptr<PendingWrite> w = std::move(r.written);
        if (r.status == RowStatus::Deleted) {
            if (w->status == RowStatus::Deleted)
                gone.push_back(int(i));
            else
                r.original = w->server;
            continue;
        }
        bool changedSince = false;
        for (int c = 0; c < m_dataFieldCount; ++c) {
            if (valueChanged(field(c).kind(), w->sent.at(c), r.values.at(c)))
                changedSince = true;
            else
                r.values[c] = w->server.at(c);
        }
        computeCalculated(r);
        if (changedSince) {
            r.original = w->server;
            r.status = RowStatus::Modified;
        } else {
            markClean(r);
        }
        refreshed.resize(m_rows.size(), 0);
        refreshed[i] = 1;
    }
    if (!refreshed.empty()) {
        // Server-filled values (keys, defaults) of inserted rows reach the views.
        for (int pos = 0; pos < m_view.size(); ++pos)
            if (refreshed[size_t(m_view.rowAt(pos))])
                emit rowChanged(pos);
    }
    eraseRows(gone);
    return !refreshed.empty() || !gone.empty();
}

// The writes were undone: the rows stay pending as they are, to be applied again.
void Query::forgetWrites()
{
    for (RowSlot& slot : m_rows)
        if (slot.row)
            slot.row->written.reset();
}

bool Query::updatesPending() const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (statusOf(int(i)) == RowStatus::Unmodified)
            continue;
        // The row being inserted counts only once it is posted.
        if (m_state == State::Insert && m_cur >= 0 && m_view.rowAt(m_cur) == int(i))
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
        if (statusOf(int(i)) != RowStatus::Unmodified)
            order.push_back(int(i));
    if (order.empty())
        return;
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return row(a).changeSeq < row(b).changeSeq; });
    if (writeRows(order))
        settleWrites();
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
        if (!m_rows[i].row)
            continue;
        Row& r = *m_rows[i].row;
        if (r.status == RowStatus::Inserted)
            inserted.push_back(int(i));
        else if (r.status != RowStatus::Unmodified)
            r.values = r.original;
        r.status = RowStatus::Unmodified;
        r.changeSeq = 0;
        r.written.reset();
    }
    emit viewAboutToBeReset();
    eraseRows(inserted);
    m_view.rebuild();
    m_cur = m_view.isEmpty() ? -1 : std::min(std::max(m_cur, 0), m_view.size() - 1);
    m_bof = m_eof = m_view.isEmpty();
    emit viewReset();
    emit scrolled();
}
