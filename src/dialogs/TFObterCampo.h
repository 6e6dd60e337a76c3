#pragma once

#include "base/DialogProvider.h"
#include "dialogs/ModalDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for one value; ObterCampo shows it through DialogosReais.
class TFObterCampo : public ModalDialog
{
    Q_OBJECT

public:
    // The window's modal results.
    enum { mrConfirmar = mrOk, mrCancelar = mrCancel };

    explicit TFObterCampo(QWidget* parent = nullptr);

    // Shows the window modally; true when confirmed, with the untrimmed entry in `valor`.
    static bool obter(const PedidoCampo& pedido, QString& valor);

    void prepara(const PedidoCampo& pedido);
    TCOperacaoCampo operacao() const { return m_pedido.operacao; }

    QLabel* lbTitulo;
    QLineEdit* Edit1;
    QPushButton* btnConfirmar;
    QPushButton* btnCancelar;
    QWidget* pnTeclado;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirma();
    void cola();

    PedidoCampo m_pedido;
};
