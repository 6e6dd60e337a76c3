#pragma once

#include "forms/cadastro/ModuloDadosPadrao.h"

// The city module's queries: the list, the record being edited, the search, the lookup
// entries ("name - UF") and the change history. Made on first use; it lives as long as the
// connection's data module.
class TDMCidade : public ModuloDadosPadrao
{
    Q_OBJECT

public:
    explicit TDMCidade(Connection& connection, QObject* parent = nullptr);

    Query& QListaCidade() const { return lista(); }
    DataSource* DSListaCidade() const { return dsLista(); }
    Query& TabCidade() const { return registro(); }
    Query& QPesquisaCidade() const { return pesquisa(); }
    Query& QListaLoockupCidade() const { return lookup(); }
    DataSource* DSListaLoockupCidade() const { return dsLookup(); }
    Query& QHistoricoRegistroCidade() const { return historico(); }
};

// The city data module of the current connection, made on first use.
TDMCidade& DMCidade();
