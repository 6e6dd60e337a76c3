#pragma once

#include "dialogs/ModalDialog.h"

class DataSource;
class Query;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TDBGridC;

// A module's change history: the entries of a period, of the logged-in employee or all (the
// latter behind an administrator's authorisation), of the record selected in the module's list
// or all, narrowed by typed words. A double click shows an entry's text. Each module points
// dsHistoricoRegistro at its history query (the SQL of SqlHistorico) and sets its caption.
class TFHistoricoPadrao : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFHistoricoPadrao(QWidget* parent = nullptr);

    QString modulo;
    int CodigoSelecionado = 0;
    int codigoultimaordenacao = 0;

    QTabWidget* Paginas;
    TDBGridC* DGLista;
    DataSource* dsHistoricoRegistro;
    QLineEdit* edtFiltro;
    QDateEdit* dtInicial;
    QDateEdit* dtFinal;
    QPushButton* btnFiltroData;
    QRadioButton* rbUsuarioLogado;
    QRadioButton* rbUsuarioTodos;
    QRadioButton* rbRegistroSelecionado;
    QRadioButton* rbRegistroTodos;

    // Reads the entries again for the period, user and record chosen.
    void FiltrarHistoricoRegistro();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rgUsuarioClick();
    void rgFiltroRegistroClick();
    void edtFiltroChange();
    void abreVisualizacao();
};

// The titles of a module's history query as its window shows them; `colunaRegistro` shows the
// record each entry is about, titled `rotuloRegistro`. The other columns are hidden.
void ConfiguraHistorico(Query& historico, const QString& colunaRegistro, const QString& rotuloRegistro);

// Opens a module's history window modally when the logged-in employee may see the module's
// history (permission "Histórico"); answers whether it was shown.
bool ChamaHistorico(TFHistoricoPadrao& janela);
