#pragma once

#include "reports/core/SqlCommand.h"

#include <QObject>
#include <memory>

class Connection;
class DataSource;
class Query;

// The queries of the user-defined reports: a module's reports (parameter :modulo) and their
// search, the report being edited, its columns, calculated columns, filters and orderings
// (parameter :codrelatorio), the lists of columns a formula, a filter or an ordering may use,
// the statements that delete, mark and move them, and the queries a print reads. Made on first
// use; it lives as long as the connection's data module.
class TDMRelatorio : public QObject
{
    Q_OBJECT

public:
    explicit TDMRelatorio(Connection& connection, QObject* parent = nullptr);
    ~TDMRelatorio() override;

    // The module name of the reports' rights, change history and error log.
    static QString Modulo() { return QStringLiteral("Relatório"); }

    Query& QListaRelatorio() const { return *m_listaRelatorio; }
    DataSource* DSListaRelatorio() const { return m_dsListaRelatorio; }
    Query& QPesquisaRelatorio() const { return *m_pesquisaRelatorio; }
    Query& TabRelatorio() const { return *m_tabRelatorio; }
    Query& TabCampo() const { return *m_tabCampo; }
    Query& TabCampoCalculado() const { return *m_tabCampoCalculado; }
    Query& QListaCampoCalcular() const { return *m_listaCampoCalcular; }
    DataSource* DSListaCampoCalcular() const { return m_dsListaCampoCalcular; }
    Query& QUltimaPosicao() const { return *m_ultimaPosicao; }
    Query& QListaFiltro() const { return *m_listaFiltro; }
    DataSource* DSListaFiltro() const { return m_dsListaFiltro; }
    Query& TabFiltro() const { return *m_tabFiltro; }
    Query& QListaCamposFiltro() const { return *m_listaCamposFiltro; }
    DataSource* DSListaCamposFiltro() const { return m_dsListaCamposFiltro; }
    Query& QListaOrdenacao() const { return *m_listaOrdenacao; }
    DataSource* DSListaOrdenacao() const { return m_dsListaOrdenacao; }
    Query& TabOrdenacaoRelatorio() const { return *m_tabOrdenacao; }
    Query& QListaCamposOrdenacao() const { return *m_listaCamposOrdenacao; }
    DataSource* DSListaCamposOrdenacao() const { return m_dsListaCamposOrdenacao; }
    Query& QUltimaPosicaoOrdenacao() const { return *m_ultimaPosicaoOrdenacao; }

    SqlCommand& QDeletaCampos() { return m_deletaCampos; }
    SqlCommand& QDeletaFiltros() { return m_deletaFiltros; }
    SqlCommand& QDeletaOrdenacao() { return m_deletaOrdenacao; }
    SqlCommand& QMarcarTodos() { return m_marcarTodos; }
    SqlCommand& QDesmarcarTodos() { return m_desmarcarTodos; }
    SqlCommand& QDeletaNaoMarcados() { return m_deletaNaoMarcados; }
    SqlCommand& QSobeCampoSelecionado() { return m_sobeCampoSelecionado; }
    SqlCommand& QDesceCampoSelecionado() { return m_desceCampoSelecionado; }
    SqlCommand& QDesceCampoAnterior() { return m_desceCampoAnterior; }
    SqlCommand& QSobeProximoCampo() { return m_sobeProximoCampo; }
    SqlCommand& QSobeOrdenacaoSelecionado() { return m_sobeOrdenacaoSelecionado; }
    SqlCommand& QDesceOrdenacaoSelecionado() { return m_desceOrdenacaoSelecionado; }
    SqlCommand& QDesceOrdenacaoAnterior() { return m_desceOrdenacaoAnterior; }
    SqlCommand& QSobeProximoOrdenacao() { return m_sobeProximoOrdenacao; }

    // Printing: the report, its printed columns, filters and orderings, and the printed rows,
    // whose statement is the module's list statement, set at each print.
    Query& QRelatorio() const { return *m_relatorio; }
    Query& QCampos() const { return *m_campos; }
    Query& QFiltro() const { return *m_filtro; }
    Query& QOrdenacao() const { return *m_ordenacao; }
    Query& QImprimeRelatorio() const { return *m_imprimeRelatorio; }
    DataSource* DSImprimeRelatorio() const { return m_dsImprimeRelatorio; }

private:
    std::unique_ptr<Query> m_listaRelatorio, m_pesquisaRelatorio, m_tabRelatorio, m_tabCampo,
        m_tabCampoCalculado, m_listaCampoCalcular, m_ultimaPosicao, m_listaFiltro, m_tabFiltro,
        m_listaCamposFiltro, m_listaOrdenacao, m_tabOrdenacao, m_listaCamposOrdenacao,
        m_ultimaPosicaoOrdenacao, m_relatorio, m_campos, m_filtro, m_ordenacao, m_imprimeRelatorio;
    DataSource* m_dsListaRelatorio;
    DataSource* m_dsListaCampoCalcular;
    DataSource* m_dsListaFiltro;
    DataSource* m_dsListaCamposFiltro;
    DataSource* m_dsListaOrdenacao;
    DataSource* m_dsListaCamposOrdenacao;
    DataSource* m_dsImprimeRelatorio;
    SqlCommand m_deletaCampos, m_deletaFiltros, m_deletaOrdenacao, m_marcarTodos, m_desmarcarTodos,
        m_deletaNaoMarcados, m_sobeCampoSelecionado, m_desceCampoSelecionado, m_desceCampoAnterior,
        m_sobeProximoCampo, m_sobeOrdenacaoSelecionado, m_desceOrdenacaoSelecionado, m_desceOrdenacaoAnterior,
        m_sobeProximoOrdenacao;
};

// The report data module of the current connection, made on first use.
TDMRelatorio& DMRelatorio();
