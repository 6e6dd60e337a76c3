#pragma once

#include "database/ConsultaModulo.h"

#include <QString>

// The column the history window shows for a record, its text length and its title.
struct HistoricoModulo
{
    QString coluna;
    int tamanho;
    QString titulo;
};

// What a module is: its names, table, key, columns and their titles, the lookup statement and
// the column its history shows. One per module, read by its data module, its controller and
// the report command.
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
    // The module's name in rights, history and the error log, when it is not `nome`.
    QString modulo = {};

    QString nomeModulo() const { return modulo.isEmpty() ? nome : modulo; }
};

// Every column of the module's table, over its alias.
QString SqlTodasColunas(const DescricaoModulo& d);
// Every column in key order: the server would hand a row saved a moment ago back last, and the
// register window's "Próximo" would skip over the rows after it.
QString SqlEmOrdem(const DescricaoModulo& d);
// The module's list statement: its own, or every column of the table in key order. The list
// window and a report printed without a window read it.
QString SqlListaModulo(const DescricaoModulo& d);
// Makes the module's list statement known to reports under the module's name.
void RegistraListaModulo(const DescricaoModulo& d);
