#pragma once

#include "SessaoTeste.h"
#include "platform/data/Connection.h"

#include <memory>

// A company database for the list tests: CAIXA logged in, the cities Cuiaba and Sinop (MT),
// Porto Velho (RO) and Bom Jesus (PI), in that order of their codes, and a connection of the
// test's own to arrange the tables.
class SessaoListas
{
public:
    SessaoListas();

    SessaoTeste& sessao() { return m_sessao; }
    Connection& banco() { return *m_banco; }
    int caixa() const { return m_caixa; }
    // What the error log holds so far.
    QString log() { return m_sessao.ambiente().log(); }

private:
    SessaoTeste m_sessao;
    int m_caixa;
    std::unique_ptr<Connection> m_banco;
};
