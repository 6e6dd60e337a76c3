#include "shell/ProgressoJanela.h"

#include "dialogs/TFStatusAtualizacao.h"

ProgressoJanela::ProgressoJanela() = default;
ProgressoJanela::~ProgressoJanela() = default;

void ProgressoJanela::mostrar(int maximo)
{
    // A new window for each update, as each update call makes its own.
    m_janela = std::make_unique<TFStatusAtualizacao>();
    m_janela->mostrar(maximo);
}

void ProgressoJanela::etapa(const QString& texto, int posicao)
{
    if (m_janela)
        m_janela->etapa(texto, posicao);
}

void ProgressoJanela::fechar()
{
    if (m_janela)
        m_janela->fechar();
}
