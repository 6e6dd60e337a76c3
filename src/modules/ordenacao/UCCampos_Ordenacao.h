#pragma once

class DataSource;
class QWidget;
class TDBGridC;
class TFListaCampos_Ordenacao;

// The controller of a sort order's columns (module "Campos_Ordenacao"). `lista` is the data
// source of the column list shown in the sort order's register window; `codigo` the sort order.
namespace UCCampos_Ordenacao {

void CriarDMCampos_Ordenacao();
// Shows the columns of sort order `codigo` inside `painel`; `gradeOrigem` is the list the
// columns are chosen from. The panel owns the list until LiberaListaCampos_Ordenacao.
TFListaCampos_Ordenacao* ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, DataSource* dsPai,
                                                    TDBGridC* gradeOrigem);
// Stores the list's settings and frees it.
void LiberaListaCampos_Ordenacao(TFListaCampos_Ordenacao* lista);
void Campos_OrdenacaoNovo(DataSource* lista, int codigo, TDBGridC* gradeOrigem);
void Campos_OrdenacaoAlterar(DataSource* lista, int codigo, TDBGridC* gradeOrigem);
// The other columns keep their positions.
void Campos_OrdenacaoExcluir(DataSource* lista, int codigo);
// "Confirmar": the column, with the caption of the list column chosen, and its history.
bool Campos_OrdenacaoGravar();
void Campos_OrdenacaoCancelar();

// The columns `gradeOrigem` shows now (field and caption) become the entries to choose from,
// sorted by caption. Without a grid there are none.
void MontaCamposOrdenacao(TDBGridC* gradeOrigem);
// The position after the last column of sort order `codigo`; 1 for the first.
int ProximaPosicaoOrdenacao(int codigo);
// Swap the list's current column with the one above (below) it, in one transaction; the
// sequence is numbered 1, 2, 3... again on the way, keeping the order. The first column does
// not move up, nor the last down. The list is read again and stays on the column moved.
void SobeCampoOrdenacao(DataSource* lista);
void DesceCampoOrdenacao(DataSource* lista);

} // namespace UCCampos_Ordenacao
