#pragma once

#include "database/DescricaoModulo.h"

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// A module's standard queries, built from its description: the list (with its data source),
// the record being edited (its key read-only: it comes from the sequence), the search, the
// lookup entries (with their data source) and the change history. A module's data module
// derives from it and names them as the suite does, one line each.
class ModuloDadosPadrao : public QObject
{
    Q_OBJECT

public:
    ModuloDadosPadrao(Connection& connection, const DescricaoModulo& descricao, QObject* parent);
    ~ModuloDadosPadrao() override;

    Query& lista() const { return *m_lista; }
    DataSource* dsLista() const { return m_dsLista; }
    Query& registro() const { return *m_registro; }
    // Only when the description has a search.
    Query& pesquisa() const { return *m_pesquisa; }
    Query& lookup() const { return *m_lookup; }
    DataSource* dsLookup() const { return m_dsLookup; }
    Query& historico() const { return *m_historico; }

private:
    std::unique_ptr<Query> m_lista, m_registro, m_pesquisa, m_lookup, m_historico;
    DataSource* m_dsLista;
    DataSource* m_dsLookup;
};
