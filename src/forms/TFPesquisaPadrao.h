#pragma once

#include "dialogs/ModalDialog.h"
#include "forms/AcoesModulo.h"
#include "forms/MontaColunasPesquisa.h"
#include "forms/TParametroC.h"
#include "forms/filtro/FiltroPesquisa.h"

#include <QPointer>
#include <array>
#include <functional>
#include <memory>

class DataSource;
class PreVisualizaTeclas;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBGridC;
class TDBLookupComboBoxC;

// The search window of a module: its search query in a grid, narrowed in memory by a simple
// search (the sort columns) or an advanced one (every visible column), or in the database by
// typed filters on single columns. "Confirmar" returns the current row's code; Esc returns 0.
//
// A module's search form points DSPesquisa at its search query, names itself and its
// caption, and gives its controller's "Novo" and "Alterar" in Acoes.
class TFPesquisaPadrao : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFPesquisaPadrao(QWidget* parent = nullptr);
    ~TFPesquisaPadrao() override;

    // The code of the row chosen, 0 when none was.
    int codigo = 0;
    // The key field whose value becomes codigo; set by the caller.
    QString CampoCodigo;
    // The caller's list, read again on close when the search's row count differs from it.
    QPointer<DataSource> ListaChamada;
    QString Modulo;
    // The module's "Novo" and "Alterar"; the other actions are not used here.
    AcoesModulo Acoes;
    int CodigoUltimaOrdenacao = 0;
    // Values for the search query's parameters.
    TParametrosC Parametros; // 1 to 20
    // The search statement as it was at show; run again on "Limpar " and on close.
    QString SqlOriginal;
    // The filters added, in the where clause over SqlOriginal.
    FiltrosPesquisa parametro;
    // When Campo names a field, "Confirmar" also returns that field's text in ValorCampo.
    QString Campo;
    QString ValorCampo;

    QWidget* Panel1;
    QWidget* Panel2;
    TDBGridC* DGLista;
    QTabWidget* PcTipoPesquisa;
    QWidget* TabPesquisaSimples;
    QWidget* TabPesquisaAvancada;
    QWidget* TabFiltro;
    QLabel* lbPesquisaSimples;
    QLineEdit* edtPesquisaSimples;
    QLineEdit* edtPesquisaAvancada;
    TDBLookupComboBoxC* dblOrdenacao;
    // The filterable columns by title; the entry's data is its index in ListaColunas.
    QComboBox* DBLookupComboBoxC1;
    QToolButton* btnAdicionarFiltro;
    QToolButton* btnLimparFiltro;
    QPlainTextEdit* mFiltroAplicado;
    QPushButton* BtnConfirma;
    QPushButton* BtnAlterar;
    QPushButton* BtnNovo;
    QPushButton* BtnImprimir;
    QPushButton* BtnPesquisar;
    DataSource* DSPesquisa;
    QMenu* PopupMenu1;
    QAction* EditarLista1;
    QAction* Ordenao1;
    std::unique_ptr<Query> QListaOrdenacao;
    DataSource* DSListaOrdenacao;
    // The columns offered on "Filtro", sorted by title.
    QList<ColunaPesquisa> ListaColunas;

    void IniciaLista();
    void MudaLabelPesquisar();

protected:
    virtual void FormShow();
    void BtnConfirmaClick();
    void BtnPesquisarClick();
    // The module's Acoes.novo and Acoes.alterar on the search's rows.
    void BtnNovoClick();
    void BtnAlterarClick();
    // "Imprimir": the list as shown, or Acoes.imprime when the window has one.
    void BtnImprimirClick();
    void btnAdicionarFiltroClick();
    void btnLimparFiltroClick();
    void PcTipoPesquisaChange();
    void Ordenao1Click();
    void DGLista_04DepoisdeOrdenarLista();
    void FormClose();

    // Runs a handler: an error is logged and shown, and the window stays.
    void guarded(const QString& funcao, const std::function<void()>& trabalho);
    // The control being typed in lets go, so what was typed is taken.
    void LimpaControleAtivo();
    // A handler of the window, guarded under its name.
    std::function<void()> acao(const QString& funcao, void (TFPesquisaPadrao::*metodo)());
    Query& pesquisa() const;

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int resultado) override;

private:
    QWidget* montaAbaSimples();
    QWidget* montaAbaAvancada();
    QWidget* montaAbaFiltro();
    // `tecla` presses it (none when 0).
    QPushButton* adicionaBotao(const QString& nome, const QString& caption, int tecla);
    bool teclaDaJanela(QObject* watched, const QKeyEvent& tecla);
    QStringList colunasVisiveis() const;
    void aplicaPermissoesColunas();
    void aplicaConfiguracao();

    PreVisualizaTeclas* m_teclas;
    bool m_fechando = false;
};
