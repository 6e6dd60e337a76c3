#pragma once

#include "database/AtualizacaoProgresso.h"

#include <memory>

class TFStatusAtualizacao;

// The schema update's progress shown in its window, created when an update starts.
class ProgressoJanela : public AtualizacaoProgresso
{
public:
    ProgressoJanela();
    ~ProgressoJanela() override;

    void mostrar(int maximo) override;
    void etapa(const QString& texto, int posicao) override;
    void fechar() override;

    TFStatusAtualizacao* janela() const { return m_janela.get(); }

private:
    std::unique_ptr<TFStatusAtualizacao> m_janela;
};
