#pragma once

#include "dialogs/ModalDialog.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTimer;

// The login window: company, user name and password. Shown modally by start-up once the
// data modules exist; its result is mrOk after a successful login and mrCancel otherwise
// (also when the server cannot be reached: the program then ends).
class TFLogin : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFLogin(QWidget* parent = nullptr);

    QComboBox* DBLookupComboBox1; // the company list (DMListaBancos().QListaEmpresas())
    QLineEdit* EdtUsuario;
    QLineEdit* EdtSenha;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* PngBitBtn1; // remote support: enabled when RegistraSuporteLogin gave it a call
    // Fires once, 3000 ms after showing, when a user name and password are remembered.
    QTimer* Timer1;

    QString usuarioini; // remembered credentials, read when the window is shown
    QString senhaini;
    QString versaoatualizacao; // nothing fills it

    // True once the window connected and filled the company list after being shown.
    bool preparado() const { return m_preparado; }

public slots:
    void reject() override; // Cancel, also by Esc

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepara();
    void confirma();
    void entraSozinho();

    bool m_mostrado = false;
    bool m_preparado = false;
};

// The forms register the "Suporte" call (ChamaSuporte) at start-up; nullptr removes it. Login
// windows made meanwhile offer the button.
void RegistraSuporteLogin(std::function<void()> chamaSuporte);
