#pragma once

#include <QString>

class DataSource;
class TDBGridC;

// The sort orders' controller (module "Ordenacao"): the sort orders of the module of a list or
// search window, made for the columns of that window's grid.
namespace UCOrdenacao {

void CriarDMOrdenacao();
// The sort-order list of `moduloOrigem` ("Lista" permission); new columns are chosen among
// those `gradeOrigem` shows.
void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* gradeOrigem);
void OrdenacaoNovo(DataSource* lista, const QString& moduloOrigem, TDBGridC* gradeOrigem);
void OrdenacaoAlterar(DataSource* lista, TDBGridC* gradeOrigem);
// A sort order that still has columns is not deleted, and leaves no history.
void OrdenacaoExcluir(DataSource* lista);
// The register window's "Confirmar": saved with its history; the window stays open so that
// columns can be added.
bool OrdenacaoGravar();
void OrdenacaoCancelar();
void ChamaHistoricoOrdenacao(DataSource* lista);
// Makes the "Ordenação" entry of the list and search windows open the sort-order list.
void RegistraOrdenacao();
void RetiraOrdenacao();

} // namespace UCOrdenacao
