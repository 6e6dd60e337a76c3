/*
 * Holds two process-wide callbacks in function-local statics. Registering one replaces the
 * previous callback, and the getters return a reference that stays empty until something is
 * registered, so callers must test it before calling.
 */
#include "forms/AcoesPesquisa.h"

namespace {
AcoesPesquisa::TImprimeLista& imprime()
{
    static AcoesPesquisa::TImprimeLista acao;
    return acao;
}

AcoesPesquisa::TListaOrdenacao& ordenacao()
{
    static AcoesPesquisa::TListaOrdenacao acao;
    return acao;
}
} // namespace

void AcoesPesquisa::registraImprimeLista(TImprimeLista acao)
{
    imprime() = std::move(acao);
}

void AcoesPesquisa::registraListaOrdenacao(TListaOrdenacao acao)
{
    ordenacao() = std::move(acao);
}

const AcoesPesquisa::TImprimeLista& AcoesPesquisa::ImprimeLista()
{
    return imprime();
}

const AcoesPesquisa::TListaOrdenacao& AcoesPesquisa::ListaOrdenacao()
{
    return ordenacao();
}
