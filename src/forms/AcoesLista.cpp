#include "forms/AcoesLista.h"

#include <map>

namespace {
std::map<AcaoLista, TAcaoLista>& registradas()
{
    static std::map<AcaoLista, TAcaoLista> acoes;
    return acoes;
}
} // namespace

void RegistraAcaoLista(AcaoLista acao, TAcaoLista executa)
{
    if (executa)
        registradas()[acao] = std::move(executa);
    else
        registradas().erase(acao);
}

bool AcaoListaRegistrada(AcaoLista acao)
{
    return registradas().count(acao) > 0;
}

void ExecutaAcaoLista(AcaoLista acao, const ContextoAcao& contexto)
{
    // A copy: the action may register or take back actions while it runs.
    const auto it = registradas().find(acao);
    if (it == registradas().end())
        return;
    const TAcaoLista executa = it->second;
    executa(contexto);
}
