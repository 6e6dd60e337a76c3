#pragma once

#include "dialogs/ModalDialog.h"

class QPushButton;

// "Orientação de Impressão": asks whether a list prints upright or across the page.
// `orientacao` is 0 for "Retrato" (F9) and 1 for "Paisagem" (F10); closed any other way it
// stays 0.
class TFSelecionaOrientacao : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFSelecionaOrientacao(QWidget* parent = nullptr);

    int orientacao = 0;
    QPushButton* BtnRetrato;
    QPushButton* BtnPaisagem;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void escolhe(int valor);
};
