#pragma once

#include "modules/ConsultaModulo.h"

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The column the history window shows for a record, its text length and its title.
struct HistoricoModulo
{
    QString coluna;
    int tamanho;
    QString titulo;
};

// What a module's data module is made of: its table, key, columns and their titles, the lookup
// statement and the column its history shows.
struct DescricaoModulo
{
    // The module's name in the object names: "Cidade" makes DMCidade, DSListaCidade and
    // DSListaLoockupCidade.
    QString nome;
    QString tabela;
    QString apelido; // the table's alias in `colunas`
    QString chave;
    QString colunas; // the select list, over the alias
    Rotulos rotulos;
    // The lookup's entries: key and text.
    QString lookup;
    HistoricoModulo historico;
    // The list's own statement when it is not every column of the table in key order.
    QString lista = {};
    // A module without a search window has no search query.
    bool pesquisa = true;
    // A boolean column that lists show as "Sim"/"Não"; `simNaoNoRegistro`: the record too (and
    // so its history).
    QString campoSimNao = {};
    bool simNaoNoRegistro = false;
};

// The module's list statement: its own, or every column of the table in key order. The list
// window and a report printed without a window read it.
QString SqlListaModulo(const DescricaoModulo& d);
// Makes the module's list statement known to reports under the module's name.
void RegistraListaModulo(const DescricaoModulo& d);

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
