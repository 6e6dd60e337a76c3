#pragma once

#include <QString>

struct OpcoesServico
{
    // Folder of arquivo.ini, defaults.ini and the log; empty: where AppFiles finds each of them.
    QString pasta;
    // Folder of the one-instance lock; empty: the user's private folder (SingleInstance).
    QString pastaInstancia;
};

// Exit codes of the service.
enum SaidaServico {
    ServicoEncerrado = 0,     // stopped by SIGTERM or SIGINT
    ServicoFalhou = 1,        // a failure that a new start may get past
    ServicoPrecisaPessoa = 2, // something only a person at the program's window can give
};

// What the command line asks for. Only the windowed program needs a display.
enum class ModoPrograma { Janela, Servico, Ajuda, Versao };
ModoPrograma ModoPedido(int argc, char** argv);

// The usage (--help, -h) or the version (--version, -v) on standard output; the exit code.
int ExibeUso(ModoPrograma modo);

// The program without windows, under a core application: the remembered login, the schema
// update (progress on standard output), then polling and the store's status until SIGTERM.
// Every question gets its default answer, logged; the log is also written to standard error.
int ExecutaServico(const OpcoesServico& opcoes = {});
