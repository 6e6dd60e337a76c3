#pragma once

#include "forms/RegisterDialog.h"
#include "forms/filtro/FiltroPesquisa.h"

class QComboBox;
class TEditFiltroC;
class QFormLayout;
class QLabel;
class QPlainTextEdit;

// What the search window's filter dialogs share: the operator above the value, "Cancelar",
// "Suporte" and "Confirmar" below, Enter moving to the next control. The search window sets
// the column and the memo of applied filters, shows the dialog and takes its Retorno.
class TFFiltroPadrao : public RegisterDialog
{
    Q_OBJECT

public:
    QString Coluna;  // the column of the search statement
    QString Caption; // the column's title, as the user reads it
    QString Tipo;    // the field's class name; the dialogs do not read it
    // The condition produced; empty when the dialog was cancelled or nothing was typed.
    CondicaoFiltro Retorno;
    // The memo of applied filters of the search window; may be empty.
    QPlainTextEdit* mFiltro = nullptr;
    // The name the value is bound as; one that no other condition of the search uses.
    QString Parametro = QStringLiteral("filtro1");

    QLabel* lbOperador;
    QComboBox* cbOperador;
    QLabel* lbCampo; // shows Caption beside the value

protected:
    TFFiltroPadrao(const QString& titulo, const QString& unidade, TipoFiltro tipo, QWidget* parent);

    // The row of the value control, below the operator.
    void adicionaValor(QWidget* controle);
    // Confirming a dialog with a value: nothing typed closes it without a condition; a value
    // without an operator is refused and the dialog stays; otherwise the condition is made,
    // its entry goes to the memo and the dialog closes.
    void confirmaValor(bool informado, const QVariant& valor, const QString& textoValor);
    // Produces the condition, writes its entry to the memo and closes.
    void concluiCondicao(const QVariant& valor, const QString& textoValor);
    // confirmaValor with the number typed in `edit`, of its kind; a text that is no number
    // (pasted) is refused and the dialog stays.
    void confirmaNumero(const TEditFiltroC& edit);
    // Each dialog's own part of "Confirmar".
    virtual void confirma() = 0;
    void showEvent(QShowEvent* event) override;
    // The control that has the focus when the dialog comes up.
    virtual QWidget* controleInicial() const;

private:
    TipoFiltro m_tipo;
    QFormLayout* m_campos;
};
