#pragma once

#include "dialogs/ModalDialog.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The column editor of a list: which columns show, and the grid's font size. Enter in the
// font size and Esc close it, and what it shows then is taken; "Restaurar Padrão" closes it
// asking for the default layout instead.
class TFEditarLista : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFEditarLista(QWidget* parent = nullptr);

    QListWidget* clCampos;
    QLabel* Label1;
    QLineEdit* EdtFonte;
    QPushButton* BtnRestaurar;
    bool Restaurar = false;

protected:
    void showEvent(QShowEvent* event) override;
};
