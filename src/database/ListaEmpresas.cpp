/*
 * Holds the server's company databases in memory and serves them as a flat Qt list model, with a
 * current row kept apart from any view selection. setLinhas swaps in all rows inside a model reset
 * and then clears the current row. data answers the display and edit roles with the company name
 * and BancoRole with the database name, and roleNames gives those roles their QML names.
 */
#include "database/ListaEmpresas.h"

ListaEmpresas::ListaEmpresas(QObject* parent) : QAbstractListModel(parent)
{
    setObjectName(QStringLiteral("QListaEmpresas"));
}

void ListaEmpresas::setLinhas(const QList<EmpresaBanco>& linhas)
{
    beginResetModel();
    m_linhas = linhas;
    endResetModel();
    // The old current index may point at any row of the new list, so it is dropped; the signal
    // fires only if a row had been current.
    setLinhaAtual(-1);
}

int ListaEmpresas::linhaDoBanco(const QString& banco) const
{
    for (int i = 0; i < m_linhas.size(); ++i) {
        if (m_linhas.at(i).banco == banco)
            return i;
    }
    return -1;
}

void ListaEmpresas::setLinhaAtual(int linha)
{
    // Anything out of range becomes -1: with 3 rows, 3 or -2 both clear the current row, and
    // setting the same value again emits nothing.
    const int nova = linha >= 0 && linha < m_linhas.size() ? linha : -1;
    if (nova == m_atual)
        return;
    m_atual = nova;
    emit linhaAtualMudou(m_atual);
}

QString ListaEmpresas::empresaAtual() const
{
    // m_atual is always -1 or a valid row, because setLinhaAtual bounds it and setLinhas resets
    // it, so at() stays in range.
    return m_atual >= 0 ? m_linhas.at(m_atual).empresa : QString();
}

QString ListaEmpresas::bancoAtual() const
{
    return m_atual >= 0 ? m_linhas.at(m_atual).banco : QString();
}

int ListaEmpresas::rowCount(const QModelIndex& parent) const
{
    // A list model has no children, so any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_linhas.size());
}

QVariant ListaEmpresas::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, indexes of other models and child indexes before at() reads the
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EmpresaBanco& linha = m_linhas.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return linha.empresa;
    case BancoRole:
        return linha.banco;
    default:
        return {};
    }
}

QHash<int, QByteArray> ListaEmpresas::roleNames() const
{
    QHash<int, QByteArray> nomes = QAbstractListModel::roleNames();
    // Replaces the default "display" name, so QML reads the company name as "empresa".
    nomes.insert(Qt::DisplayRole, "empresa");
    nomes.insert(BancoRole, "banco");
    return nomes;
}
