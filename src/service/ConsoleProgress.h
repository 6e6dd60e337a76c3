#pragma once

#include "database/AtualizacaoProgresso.h"

#include <cstdio>

// The schema update's progress as lines on a stream (standard output by default), flushed one
// by one so that a journal shows them as they happen.
class ConsoleProgress : public AtualizacaoProgresso
{
public:
    explicit ConsoleProgress(FILE* stream = stdout) : m_stream(stream) {}

    void mostrar(int maximo) override;
    void etapa(const QString& texto, int posicao) override;
    void fechar() override;

private:
    void linha(const QString& texto);

    FILE* m_stream;
};
