#pragma once

#include "dialogs/ModalDialog.h"
#include "reports/core/RelatorioDefinido.h"

#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QScrollArea;

// "Filtro Relatório": the values of a report's filters, asked when it is printed. One label
// ("Cidade (Igual)") and one edit per filter, 40 apart from the top of a scroll box; below it a
// panel 56 high with "Confirmar" (F9), "Cancelar" (F10) and "Suporte" (F7). The window is as
// high as its filters and 85 more, unless that reaches 650: then it keeps 440 and widens to 255
// for the scroll bar. A number filter takes typed numbers, a date filter a date or nothing,
// starting at the stored default; a value a filter refuses keeps the window open.
class TFFiltroRelatorio : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFFiltroRelatorio(const QList<FiltroRelatorio>& filtros, QWidget* parent = nullptr);

    // True once "Confirmar" accepted every value.
    bool Confirmou = false;
    // The values as typed, one per filter in order; empty asks for nothing.
    QStringList Valores() const;

    QScrollArea* ScrollBox;
    QWidget* Painel;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;
    QList<QLabel*> Rotulos;
    QList<QWidget*> Campos; // a TEditFiltroC, or a TDataFiltroC for a date filter

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void confirma();
    QPushButton* botao(const QString& nome, const QString& legenda, const QString& dica);

    QList<FiltroRelatorio> m_filtros;
};
