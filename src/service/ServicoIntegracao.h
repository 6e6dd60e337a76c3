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

// Whether the command line asks for the service ("--servico").
bool ServicoPedido(int argc, char** argv);

// The program without windows, under a core application: the remembered login, the schema
// update (progress on standard output), then polling and the store's status until SIGTERM.
// Every question gets its default answer, logged; the log is also written to standard error.
int ExecutaServico(const OpcoesServico& opcoes = {});
