#pragma once

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The city module's queries: the list, the record being edited, the search, the lookup
// entries ("name - UF") and the change history. Made on first use; it lives as long as the
// connection's data module.
class TDMCidade : public QObject
{
    Q_OBJECT

public:
    explicit TDMCidade(Connection& connection, QObject* parent = nullptr);
    ~TDMCidade() override;

    Query& QListaCidade() const { return *m_lista; }
    DataSource* DSListaCidade() const { return m_dsLista; }
    Query& TabCidade() const { return *m_tabela; }
    Query& QPesquisaCidade() const { return *m_pesquisa; }
    Query& QListaLoockupCidade() const { return *m_lookup; }
    DataSource* DSListaLoockupCidade() const { return m_dsLookup; }
    Query& QHistoricoRegistroCidade() const { return *m_historico; }

private:
    std::unique_ptr<Query> m_lista, m_tabela, m_pesquisa, m_lookup, m_historico;
    DataSource* m_dsLista;
    DataSource* m_dsLookup;
};

// The city data module of the current connection, made on first use.
TDMCidade& DMCidade();
