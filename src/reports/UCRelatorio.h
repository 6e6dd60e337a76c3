#pragma once

#include "database/ListasModulos.h"

#include <QString>
#include <functional>

class DataSource;
class TDBGridC;

// The controller of the user-defined reports (module "Relatório"). `lista` is the data source
// of the window the user acted in; `grade` the list grid of the module the reports belong to;
// `codigo` the report being edited. Every operation logs its errors under "Relatório" and shows
// them, but AbreListasRelatorio, CarregaCamposRelatorio, MarcarTodos and SobeCampo, whose
// errors reach the caller.
namespace UCRelatorio {

// "Relatório" of a module list: that module's reports.
void ChamaListaRelatorio(const QString& modulo, TDBGridC* grade);
void PesquisaRelatorio(DataSource* lista, const QString& modulo, TDBGridC* grade);

// A new report of `modulo`, its columns those of `grade`; written only at "Confirmar".
void RelatorioNovo(DataSource* lista, const QString& modulo, TDBGridC* grade);
// Reports of the maker (numerorelatorio 1 or more) are refused with the maker's message.
void RelatorioAlterar(DataSource* lista, TDBGridC* grade);
// The report, its history entry, columns, filters and orderings go in one transaction.
void RelatorioExcluir(DataSource* lista);
// "Confirmar" of the report window: its history entry, the row and a pending column together.
bool RelatorioGravar();
// "Cancelar": a new report's columns, filters and orderings go, and its code is given back.
void RelatorioCancelar();

void AbreListasRelatorio(int codigo);
// The report's columns, calculated ones included, are replaced by `grade`'s, one per grid
// column in the grid's order (hidden ones unmarked), from position 0.
void CarregaCamposRelatorio(int codigo, const TDBGridC* grade);

void MarcarTodos(DataSource* campos);
void DesmarcarTodos(DataSource* campos);
void ExcluirNaoMarcados(DataSource* campos);
// The current column swaps with the one above (below) it; the first up or the last down stays.
void SobeCampo(DataSource* campos);
void DesceCampo(DataSource* campos);
void ExcluirCampos(int codigo);
void ExcluirFiltros(int codigo);
void ExcluirOrdenacoes(int codigo);

void CampoCalculadoNovo(DataSource* campos, int codigo);
// Only a calculated column is changed; "Excluir" deletes a column of any kind.
void CampoCalculadoAlterar(DataSource* campos, int codigo);
void CampoCalculadoExcluir(DataSource* campos, int codigo);
bool CampoCalculadoGravar();
void CampoCalculadoCancelar();

void FiltroNovo(DataSource* filtros, int codigo);
void FiltroAlterar(DataSource* filtros, int codigo);
void FiltroExcluir(DataSource* filtros, int codigo);
// `valorPadrao` is what the filter window's value edit holds.
bool FiltroGravar(const QString& valorPadrao);
void FiltroCancelar();

void OrdenacaoRelatorioNovo(DataSource* ordenacoes, int codigo);
void OrdenacaoRelatorioAlterar(DataSource* ordenacoes, int codigo);
void OrdenacaoRelatorioExcluir(DataSource* ordenacoes, int codigo);
bool OrdenacaoRelatorioGravar();
void OrdenacaoRelatorioCancelar();
void SobeOrdenacao(DataSource* ordenacoes);
void DesceOrdenacao(DataSource* ordenacoes);

// "Relatório" of the report list and "Imprimir" of the report search: the current report of
// `lista` printed over the module's `grade` (code 0 when the list has none).
void ImprimeSelecionado(DataSource* lista, const TDBGridC* grade);
// What prints a report; the default is ImprimeRelatorio. Answers the one it replaces.
using ImpressaoRelatorio = std::function<void(int codrelatorio, const ListaModulo& lista)>;
ImpressaoRelatorio TrocaImpressaoRelatorio(ImpressaoRelatorio imprime);

// The lists' "Relatório" opens ChamaListaRelatorio from start-up on; RetiraRelatorio takes it back.
void RegistraRelatorio();
void RetiraRelatorio();

} // namespace UCRelatorio
