#pragma once

#include "forms/cadastro/ModuloDadosPadrao.h"

// The sort orders' queries: a module's sort orders (parameter :modulo), the one being edited,
// every sort order for a lookup, and their change history. Made on first use; it lives as long
// as the connection's data module.
class TDMOrdenacao : public ModuloDadosPadrao
{
    Q_OBJECT

public:
    explicit TDMOrdenacao(Connection& connection, QObject* parent = nullptr);

    Query& QListaOrdenacao() const { return lista(); }
    DataSource* DSListaOrdenacao() const { return dsLista(); }
    Query& TabOrdenacao() const { return registro(); }
    Query& QListaLoockupOrdenacao() const { return lookup(); }
    DataSource* DSListaLoockupOrdenacao() const { return dsLookup(); }
    Query& QHistoricoRegistroOrdenacao() const { return historico(); }
};

// The sort-order data module of the current connection, made on first use.
TDMOrdenacao& DMOrdenacao();
