#pragma once

#include "dialogs/ModalDialog.h"
#include "forms/AcoesModulo.h"
#include "forms/TParametroC.h"

#include <functional>

class DataSource;
class PreVisualizaTeclas;
class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class Query;
class TDBGridC;
class TDBLookupComboBoxC;

// The full list window of a module: its rows in DGLista, the action buttons with their
// function keys, the named sort orders, the status bar and the employee's own layout, stored
// on close and restored on show. A module's list form sets DGLista's data source and gives its
// controller's calls in Acoes.
//
// "Relatório", "Contato" and the popup's "Ordenação" are there once their parts registered
// themselves (AcoesLista.h); until then they stay hidden and their keys do nothing.
class TFListaPadrao : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFListaPadrao(QWidget* parent = nullptr);
    ~TFListaPadrao() override;

    QWidget* PainelBotoes;
    QPushButton* BtnNovo;
    QPushButton* BtnAlterar;
    QPushButton* BtnApagar;
    QPushButton* BtnPesquisa;
    QPushButton* BtnHistorico;
    QPushButton* BtnRelatorio;
    QPushButton* BtnSuporte;
    QPushButton* BtnSair;
    QPushButton* BtnContato;
    QWidget* PainelLista;
    TDBGridC* DGLista;
    QWidget* PainelRodape;
    QGroupBox* gbOrdenacao;
    TDBLookupComboBoxC* dblOrdenacao;
    QPushButton* BtnPrimeiro;
    QPushButton* BtnAnterior;
    QPushButton* BtnProximo;
    QPushButton* BtnUltimo;
    QStatusBar* StatusBar;
    QMenu* PopupLayout;
    QAction* EditarLayoutdaGrida1;
    QAction* Ordenao1;
    Query* QListaOrdenacao;
    DataSource* DSListaOrdenacao;

    // The module's "Novo", "Alterar", "Excluir", "Pesquisar" and "Histórico".
    AcoesModulo Acoes;
    // Set by the caller before showing.
    QString Modulo;
    TParametrosC Parametros;
    // The named sort order in force; 0 when the list is sorted by a title or not at all.
    int CodigoUltimaOrdenacao = 0;

    // Panels 1 to 4 of the status bar.
    QLabel* PainelStatus(int painel) const;

    // Loads the list (refreshes it when open) with its parameters, applies the sort order in
    // force and fills the status bar.
    void IniciaLista();
    void PreencheStatusBar();

    // Off: the window keeps its own size instead of filling the screen's work area.
    void setPreencheAreaTrabalho(bool preenche) { m_preencheAreaTrabalho = preenche; }

protected:
    virtual void FormShow();
    virtual void FormClose();
    // F1..F9 press the buttons shown; F5 loads the list again. True when the key was one of them.
    virtual bool FormKeyDown(QKeyEvent* tecla);

    // "Relatório": the module's reports, or Acoes.imprime when the window has one.
    void BtnRelatorioClick();
    void BtnSuporteClick();
    void BtnSairClick();
    void BtnContatoClick();
    void BtnPrimeiroClick();
    void BtnAnteriorClick();
    void BtnProximoClick();
    void BtnUltimoClick();
    void DgListaDblClick();
    void DGLista_04DepoisdeOrdenarLista(int coluna);
    void dblOrdenacao_OnChange();
    void EditarLayoutdaGrida1Click();
    void Ordenao1Click();

    void LimpaControleAtivo();
    // Runs a handler: an error is logged and shown, and the window stays.
    void guarded(const QString& funcao, const std::function<void()>& trabalho);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

public slots:
    void done(int resultado) override;

private:
    void criaBotoes();
    void criaRodape();
    void criaStatusBar();
    void criaPopup();
    void navega(const QString& funcao, void (Query::*movimento)());

    PreVisualizaTeclas* m_teclas;
    QList<QLabel*> m_paineis;
    bool m_preencheAreaTrabalho = true;
    bool m_fechando = false;
};
