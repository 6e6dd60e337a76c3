#pragma once

#include "dialogs/ModalDialog.h"
#include "platform/mail/SmtpClient.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Fale Conosco ": a suggestion or complaint mailed to the maker through the mailbox of
// arquivo.ini/defaults.ini [email], with the company, its CNPJ and the versions. The send runs
// off the window's thread; the window may close meanwhile, and the result then only goes to
// the log.
class TFSugestao : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFSugestao(QWidget* parent = nullptr);
    ~TFSugestao() override;

    // Creates the window, shows it modally and destroys it.
    static void Abre();
    // The lists' "Contato" opens it from start-up on; Retira takes that back.
    static void Registra();
    static void Retira();

    // How long a send may take; tests shorten it.
    static int prazoEnvioMs;

    QLabel* Label1;
    QLineEdit* Edit2; // "Empresa:"
    QLineEdit* Edit3; // "CNPJ:"
    QLineEdit* Edit1; // "Nome:"
    QLineEdit* Edit5; // telephone
    QComboBox* ComboBox1;
    QPlainTextEdit* MSugestao;
    QPushButton* BitBtn1;

    bool enviando() const { return m_envio != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void envioTerminou(const SmtpResult& resultado);
    void mostraEnvio(bool enviando);
    bool perguntaOutraMensagem();

    QPointer<SmtpSend> m_envio;
};
