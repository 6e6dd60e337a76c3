#pragma once

#include "forms/cadastro/ModuloDadosPadrao.h"

// The tax-regime module's queries: the list, the record being edited, the search, the lookup
// entries and the change history. Made on first use; lives as long as the connection's module.
class TDMRegime_Tributario : public ModuloDadosPadrao
{
    Q_OBJECT

public:
    explicit TDMRegime_Tributario(Connection& connection, QObject* parent = nullptr);

    Query& QListaRegime_Tributario() const { return lista(); }
    DataSource* DSListaRegime_Tributario() const { return dsLista(); }
    Query& TabRegime_Tributario() const { return registro(); }
    Query& QPesquisaRegime_Tributario() const { return pesquisa(); }
    Query& QListaLoockupRegime_Tributario() const { return lookup(); }
    DataSource* DSListaLoockupRegime_Tributario() const { return dsLookup(); }
    Query& QHistoricoRegistroRegime_Tributario() const { return historico(); }
};

TDMRegime_Tributario& DMRegime_Tributario();
