#pragma once

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The sort orders' queries: a module's sort orders (parameter :modulo), the one being edited,
// every sort order for a lookup, and their change history. Made on first use; it lives as long
// as the connection's data module.
class TDMOrdenacao : public QObject
{
    Q_OBJECT

public:
    explicit TDMOrdenacao(Connection& connection, QObject* parent = nullptr);
    ~TDMOrdenacao() override;

    Query& QListaOrdenacao() const { return *m_lista; }
    DataSource* DSListaOrdenacao() const { return m_dsLista; }
    Query& TabOrdenacao() const { return *m_tabela; }
    Query& QListaLoockupOrdenacao() const { return *m_lookup; }
    DataSource* DSListaLoockupOrdenacao() const { return m_dsLookup; }
    Query& QHistoricoRegistroOrdenacao() const { return *m_historico; }

private:
    std::unique_ptr<Query> m_lista, m_tabela, m_lookup, m_historico;
    DataSource* m_dsLista;
    DataSource* m_dsLookup;
};

// The sort-order data module of the current connection, made on first use.
TDMOrdenacao& DMOrdenacao();
