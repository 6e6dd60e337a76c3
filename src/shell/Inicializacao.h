#pragma once

#include "base/LocaleBrasileiro.h"

#include <QString>
#include <functional>

class IntegracaoIfood;
class OrderAlert;

struct OpcoesInicializacao
{
    // Folder of arquivo.ini, defaults.ini and the log; empty: where AppFiles finds each of them.
    QString pasta;
    // Folder of the one-instance lock; empty: the user's private folder (SingleInstance).
    QString pastaInstancia;
    // The plain message of a second start; a message box unless a test replaces it.
    std::function<void(const QString&)> mensagemSimples;
    // Builds the iFood integration once a user has logged in; by default the worker that
    // talks to the iFood Merchant API named in arquivo.ini.
    std::function<IntegracaoIfood*()> criaIntegracao;
    // Builds the new-order notification; by default the one arquivo.ini sets, with its sound
    // through Qt Multimedia (none with [ifood] alerta=0).
    std::function<OrderAlert*()> criaAlerta;
    // Keep the dialog provider already installed (tests script the answers); by default
    // the real alert and input windows are plugged in.
    bool manterDialogos = false;
    // Called with the main window once it is shown (tests drive it from here).
    std::function<void(class TFPrincipal&)> aoMostrarPrincipal;
};

// The program from start to end: one instance only, the data modules, the login, the
// schema update, the main window and its event loop. Returns the process exit code.
int ExecutaPrograma(const OpcoesInicializacao& opcoes = {});

// What the program sets on the application before any window exists (ExecutaPrograma does it):
// Qt's own texts (context menus, standard buttons) in Brazilian Portuguese, like the program's,
// and the Brazilian locale for dates and money when the system has none.
void PreparaAplicacao();

// The title of the application and of the login window.
QString TituloAplicacao();
