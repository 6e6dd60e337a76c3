#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One company database of the server: the name shown and the database's name.
struct EmpresaBanco
{
    QString empresa;
    QString banco;
    bool operator==(const EmpresaBanco&) const = default;
};

// The login window's company list, built in memory: shows `empresa`, keyed by `banco`, with
// a current row that the window's list follows (-1: nothing chosen).
class ListaEmpresas : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Papel { BancoRole = Qt::UserRole + 1 };

    explicit ListaEmpresas(QObject* parent = nullptr);

    void setLinhas(const QList<EmpresaBanco>& linhas);
    void limpa() { setLinhas({}); }
    const QList<EmpresaBanco>& linhas() const { return m_linhas; }
    // The row whose `banco` is exactly `banco`, or -1.
    int linhaDoBanco(const QString& banco) const;

    int linhaAtual() const { return m_atual; }
    // Out of range: no row is current.
    void setLinhaAtual(int linha);
    // Empty when no row is current.
    QString empresaAtual() const;
    QString bancoAtual() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void linhaAtualMudou(int linha);

private:
    QList<EmpresaBanco> m_linhas;
    int m_atual = -1;
};
