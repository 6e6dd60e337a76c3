/*
 * Keeps the registered progress sink in one atomic pointer, so registering it and reading it need
 * no lock.
 */
#include "database/AtualizacaoProgresso.h"

#include <atomic>

namespace {
std::atomic<AtualizacaoProgresso*> g_progresso{nullptr};
}

void RegistrarProgressoAtualizacao(AtualizacaoProgresso* progresso)
{
    g_progresso.store(progresso);
}

AtualizacaoProgresso* ProgressoAtualizacao()
{
    return g_progresso.load();
}
