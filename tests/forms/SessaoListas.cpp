#include "SessaoListas.h"

SessaoListas::SessaoListas()
    : m_caixa(m_sessao.entraComoCaixa()),
      m_banco(std::make_unique<Connection>(testServerSettings(m_sessao.banco())))
{
    // The template brings the country's cities; the tests want a few they know.
    m_banco->exec(
        QStringLiteral("delete from emitente; delete from cidade;"
                       "insert into cidade (nomecidade, uf) values ('Cuiaba', 'MT'), ('Sinop', 'MT'),"
                       " ('Porto Velho', 'RO'), ('Bom Jesus', 'PI')"));
}
