#pragma once

#include <QString>
#include <functional>

class TDBGridC;

// What list and search windows offer from parts that are built on top of them: the module's
// reports, printing the list, the suggestion window and the sort-order editor. Those parts
// register their entry at start-up; until one is registered its button or menu item stays
// hidden and its key does nothing. One registry serves both kinds of window.
enum class AcaoLista {
    Relatorio, // the module's report list (ChamaListaRelatorio)
    Impressao, // printing the visible list (ImprimeLista)
    Contato,   // the suggestion window
    Ordenacao, // the module's sort orders (ChamaListaOrdenacao)
};

// The window an action runs for: its module and grid; a search window also gives its applied
// filters and the text searched for (printed under the list).
struct ContextoAcao
{
    QString modulo;
    TDBGridC* grade = nullptr;
    QString filtros = {};
    QString pesquisa = {};
};

using TAcaoLista = std::function<void(const ContextoAcao& contexto)>;

// A null action takes the registration back.
void RegistraAcaoLista(AcaoLista acao, TAcaoLista executa);
bool AcaoListaRegistrada(AcaoLista acao);
// Runs the registered action; nothing when there is none.
void ExecutaAcaoLista(AcaoLista acao, const ContextoAcao& contexto);
