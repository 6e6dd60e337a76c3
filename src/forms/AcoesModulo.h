#pragma once

#include <functional>

class DataSource;

// What a module does behind the buttons of its list and search windows ("Novo", "Alterar",
// "Excluir", "Pesquisar", "Histórico"), on the rows of the window's data source. The window
// first lets go of the control being typed in; an action left empty does nothing more. Errors
// are logged under the button's handler ("BtnNovoClick").
struct AcoesModulo
{
    using Acao = std::function<void(DataSource* lista)>;
    Acao novo = {}, alterar = {}, excluir = {}, pesquisa = {}, historico = {};
    // Prints the row chosen, in the windows whose rows are printable things (the reports):
    // "Relatório" of a list and "Imprimir" of a search run it instead of the registered
    // report list and list printing, and the search shows "Imprimir" for it.
    Acao imprime = {};
};

// What a module does behind its register window's buttons, after the window took what was
// typed: "Confirmar" saves and closes, "Cancelar" drops the changes, and a navigation button
// saves a pending change first, without a message.
struct AcoesCadastro
{
    std::function<void()> confirmar = {}, cancelar = {}, gravaAntesDeNavegar = {};
};
