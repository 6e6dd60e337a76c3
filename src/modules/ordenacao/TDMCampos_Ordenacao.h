#pragma once

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The queries of a sort order's columns: the column being edited, the columns of one sort
// order in their sequence (parameter :codordenacao), and the columns of the calling list that
// can be chosen (QCamposGrid, filled by MontaCamposOrdenacao).
class TDMCampos_Ordenacao : public QObject
{
    Q_OBJECT

public:
    explicit TDMCampos_Ordenacao(Connection& connection, QObject* parent = nullptr);
    ~TDMCampos_Ordenacao() override;

    Query& TabCampos_Ordenacao() const { return *m_tabela; }
    Query& QListaCampos_Ordenacao() const { return *m_lista; }
    DataSource* DSListaCampos_Ordenacao() const { return m_dsLista; }
    // Parameter :colunas, a JSON array of {"campo", "caption"} objects.
    Query& QCamposGrid() const { return *m_camposGrid; }
    DataSource* DSCamposGrid() const { return m_dsCamposGrid; }

private:
    std::unique_ptr<Query> m_tabela, m_lista, m_camposGrid;
    DataSource* m_dsLista;
    DataSource* m_dsCamposGrid;
};

// The column data module of the current connection, made on first use.
TDMCampos_Ordenacao& DMCampos_Ordenacao();
