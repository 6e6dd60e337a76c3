#pragma once

#include <QGridLayout>
#include <QLabel>

class DataSource;

// Lays out a register window's fields: each a caption label and its control, the control bound
// to the record's field and its title set. `colunas` fields share a row (the company record
// shows two); a field may take a whole row, or have a button (a search) beside its control.
class CamposCadastro
{
public:
    struct Opcoes
    {
        bool linhaInteira = false;
        QWidget* botao = nullptr; // made after the control, so that Tab reaches it next
    };

    CamposCadastro(QWidget* painel, DataSource* dados, int colunas = 1);

    template <typename Controle>
    Controle* adiciona(const QString& rotulo, const QString& campo, Controle* controle, Opcoes opcoes = {})
    {
        controle->setObjectName(campo);
        controle->setDataSource(m_dados);
        controle->setDataField(campo);
        QLabel* titulo = posiciona(rotulo, controle, opcoes);
        if constexpr (requires { controle->set_02Titulo(titulo); })
            controle->set_02Titulo(titulo);
        return controle;
    }

    QGridLayout* layout() const { return m_layout; }

private:
    // Puts the label, the control and its button in the next place; answers the label.
    QLabel* posiciona(const QString& rotulo, QWidget* controle, const Opcoes& opcoes);

    QWidget* m_painel;
    DataSource* m_dados;
    QGridLayout* m_layout;
    int m_colunas;
    int m_linha = 0;
    int m_coluna = 0; // grid column of the next label: each field takes three (label, control, button)
};
