#pragma once

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The tax-regime module's queries: the list, the record being edited, the search, the lookup
// entries and the change history. Made on first use; lives as long as the connection's module.
class TDMRegime_Tributario : public QObject
{
    Q_OBJECT

public:
    explicit TDMRegime_Tributario(Connection& connection, QObject* parent = nullptr);
    ~TDMRegime_Tributario() override;

    Query& QListaRegime_Tributario() const { return *m_lista; }
    DataSource* DSListaRegime_Tributario() const { return m_dsLista; }
    Query& TabRegime_Tributario() const { return *m_tabela; }
    Query& QPesquisaRegime_Tributario() const { return *m_pesquisa; }
    Query& QListaLoockupRegime_Tributario() const { return *m_lookup; }
    DataSource* DSListaLoockupRegime_Tributario() const { return m_dsLookup; }
    Query& QHistoricoRegistroRegime_Tributario() const { return *m_historico; }

private:
    std::unique_ptr<Query> m_lista, m_tabela, m_pesquisa, m_lookup, m_historico;
    DataSource* m_dsLista;
    DataSource* m_dsLookup;
};

TDMRegime_Tributario& DMRegime_Tributario();
