#pragma once

#include <QGridLayout>
#include <QLabel>

class DataSource;

// Lays out a register window's fields: each a caption label and its control in one row, the
// control bound to the record's field and its title set.
class CamposCadastro
{
public:
    CamposCadastro(QWidget* painel, DataSource* dados);

    // Adds the row; `configura` sets the control's own settings.
    template <typename Controle>
    Controle* adiciona(const QString& rotulo, const QString& campo, Controle* controle)
    {
        auto* titulo = new QLabel(rotulo, m_painel);
        titulo->setBuddy(controle);
        controle->setObjectName(campo);
        controle->setDataSource(m_dados);
        controle->setDataField(campo);
        if constexpr (requires { controle->set_02Titulo(titulo); })
            controle->set_02Titulo(titulo);
        m_layout->addWidget(titulo, m_linha, 0);
        m_layout->addWidget(controle, m_linha++, 1);
        return controle;
    }

private:
    QWidget* m_painel;
    DataSource* m_dados;
    QGridLayout* m_layout;
    int m_linha = 0;
};
