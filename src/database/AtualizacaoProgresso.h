#pragma once

#include <QString>

// Where the schema update reports its progress. The shell plugs the progress window in
// at start-up; without one the update runs silently.
class AtualizacaoProgresso
{
public:
    virtual ~AtualizacaoProgresso() = default;
    // The update starts: show the window at "Atualizando Banco de Dados", the bar at 0 of `maximo`.
    virtual void mostrar(int maximo) = 0;
    // Before each script: the status text and the bar's position.
    virtual void etapa(const QString& texto, int posicao) = 0;
    // The update ended, normally or not.
    virtual void fechar() = 0;
};

// The process-wide sink, or nullptr. The caller keeps ownership and unregisters it with
// nullptr before destroying it.
void RegistrarProgressoAtualizacao(AtualizacaoProgresso* progresso);
AtualizacaoProgresso* ProgressoAtualizacao();
