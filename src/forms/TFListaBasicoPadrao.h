#pragma once

#include "forms/AcoesModulo.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class DataSource;
class PreVisualizaTeclas;
class QKeyEvent;
class QPushButton;
class TDBGridC;

// The list of the detail rows of one parent row, shown inside another window (the columns of
// a sort order in its register window): "Novo", "Alterar" and "Excluir" with F1 to F3, F5 to
// load it again, and the employee's layout kept like the full list's. A detail's list form
// sets DGLista's data source and gives its controller's calls in Acoes.
//
// The host puts it in a panel (MostraEm) and closes it (close()) before freeing it, which
// stores its settings.
class TFListaBasicoPadrao : public QWidget
{
    Q_OBJECT

public:
    explicit TFListaBasicoPadrao(QWidget* parent = nullptr);
    ~TFListaBasicoPadrao() override;

    QWidget* PainelBotoes;
    QPushButton* BtnNovo;
    QPushButton* BtnAlterar;
    QPushButton* BtnApagar;
    QWidget* PainelLista;
    TDBGridC* DGLista;

    // The detail module's "Novo", "Alterar" and "Excluir".
    AcoesModulo Acoes;
    int CodigoPai = 0;
    // The list query's parameter that takes CodigoPai.
    QString CampoPai;
    QPointer<DataSource> DSPai;
    // Kept with the settings; this list has no sort-order box to change it.
    int CodigoUltimaOrdenacao = 0;

    // Fills `painel` with the list and shows it.
    void MostraEm(QWidget* painel);
    // Reads the parent's rows again: the query closed, CampoPai set to CodigoPai, opened.
    void IniciaLista();

protected:
    virtual void FormShow();
    virtual void FormClose();
    // F1 to F3 press their buttons, shown or not; F5 loads the list again.
    virtual bool FormKeyDown(QKeyEvent* tecla);
    void DGListaDblClick();

    void LimpaControleAtivo();
    void guarded(const QString& funcao, const std::function<void()>& trabalho);

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PreVisualizaTeclas* m_teclas;
};
