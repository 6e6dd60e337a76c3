/*
 * Places caption labels and their controls on a grid, three grid columns per field, filling
 * `colunas` fields in each row before it moves to the next.
 */
#include "forms/cadastro/CamposCadastro.h"

CamposCadastro::CamposCadastro(QWidget* painel, DataSource* dados, int colunas)
    : m_painel(painel), m_dados(dados), m_layout(new QGridLayout(painel)), m_colunas(colunas)
{}

QLabel* CamposCadastro::posiciona(const QString& rotulo, QWidget* controle, const Opcoes& opcoes)
{
    // For example, colunas 2 gives 6 grid columns: the first field starts at column 0 and the
    // second at column 3.
    const int ultima = 3 * m_colunas;
    // A whole-row field first closes a partly filled row, so it starts at column 0.
    if (opcoes.linhaInteira && m_coluna > 0) {
        ++m_linha;
        m_coluna = 0;
    }
    auto* titulo = new QLabel(rotulo, m_painel);
    titulo->setBuddy(controle);
    m_layout->addWidget(titulo, m_linha, m_coluna);
    // A whole-row control spans from column 1 to the last grid column.
    m_layout->addWidget(controle, m_linha, m_coluna + 1, 1, opcoes.linhaInteira ? ultima - 1 : 1);
    if (opcoes.botao)
        m_layout->addWidget(opcoes.botao, m_linha, m_coluna + 2);
    m_coluna += 3;
    // After the last field of a row, or after a whole-row field, the next field starts a new row.
    if (opcoes.linhaInteira || m_coluna >= ultima) {
        ++m_linha;
        m_coluna = 0;
    }
    return titulo;
}
