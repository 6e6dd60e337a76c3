#pragma once

#include "base/uFuncoesUteis.h"
#include "dialogs/ModalDialog.h"

class QLabel;
class QPushButton;

// The program's message and confirmation window; ExibeAlerta shows it through DialogosReais.
class TFAlerta : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFAlerta(QWidget* parent = nullptr);

    // Shows one alert modally; true only when the confirming (left) button was pressed.
    static bool exibe(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                      const QString& cancela);

    // Sets text, kind, captions and size; the window is then ready for exec().
    void prepara(const QString& texto, TTipoAlerta tipo, const QString& confirma, const QString& cancela);
    bool resposta() const { return m_resposta; }
    TTipoAlerta tipoAlerta() const { return m_tipo; }

    QLabel* texto;
    QLabel* Label2;
    QWidget* GridPanel1;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ajustaTamanho(const QString& mensagem);

    bool m_resposta = false;
    TTipoAlerta m_tipo = TAPressioneESC;
};
