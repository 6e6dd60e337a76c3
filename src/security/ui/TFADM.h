#pragma once

#include "dialogs/ModalDialog.h"
#include "security/uADM.h"

#include <memory>

class DataSource;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Query;
class QueryTableModel;

// The administrator authorisation window: an employee of the list and his password.
class TFADM : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFADM(QWidget* parent = nullptr);
    ~TFADM() override;

    // Creates the window listing administrators only, shows it modally and answers. Throws
    // DbError, before anything is shown, when the list cannot be read.
    static RespostaADM pergunta();

    // Reads the employee list afresh, with no one chosen. Throws DbError.
    void abreLista();

    Query& QListaUsuariosAdm() const { return *m_listaUsuariosAdm; }
    // What the user did; valid once the window closed.
    const RespostaADM& resposta() const { return m_resposta; }
    // The code of the employee chosen in the list, or 0.
    int codigoSelecionado() const;

    QLabel* Label1;
    QComboBox* DBLookupComboBox1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1; // Confirmar
    QPushButton* BitBtn2; // Cancelar
    QWidget* pnTeclado;   // on-screen keypad; this program never shows it

public slots:
    void reject() override; // Cancelar and Esc

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirma();
    QWidget* criaTeclado();

    std::unique_ptr<Query> m_listaUsuariosAdm;
    QueryTableModel* m_modelo;
    RespostaADM m_resposta;
};

// Puts TFADM behind SolicitarLiberacaoADM's password method (the shell does this at start-up).
void InstalaJanelaADM();
