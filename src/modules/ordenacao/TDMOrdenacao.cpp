#include "modules/ordenacao/TDMOrdenacao.h"

#include "forms/TFHistoricoPadrao.h"
#include "modules/ConsultaModulo.h"
#include "modules/ModuloDados.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/FiltroHistorico.h"

namespace {
const Rotulos kRotulos = {
    {"codordenacao", "Código"},
    {"modulo", "Módulo"},
    {"nomeordenacao", "Nome Ordenação"},
    {"posicionainiciolista", "Posicionar no Início da Lista"},
};

std::unique_ptr<Query> consulta(Connection& c, const QString& sql, bool cadastro)
{
    return ConsultaModulo(c, sql, kRotulos, cadastro, QStringLiteral("posicionainiciolista"));
}
} // namespace

TDMOrdenacao::TDMOrdenacao(Connection& connection, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMOrdenacao"));
    // Every sort order of the module, whatever its kind.
    m_lista = consulta(connection,
                       QStringLiteral("select op.codordenacao, op.nomeordenacao, op.posicionainiciolista "
                                      "from ordenacao op where op.modulo = :modulo"),
                       true);
    m_lista->setDisplayWidth(QStringLiteral("nomeordenacao"), 50);
    m_tabela = consulta(connection,
                        QStringLiteral("select op.codordenacao, op.modulo, op.nomeordenacao, "
                                       "op.posicionainiciolista from ordenacao op "
                                       "where op.codordenacao = :codordenacao"),
                        true);
    // The key comes from the sequence, the module from the list the order was made for.
    m_tabela->setFieldReadOnly(QStringLiteral("codordenacao"), true);
    m_lookup = consulta(connection,
                        QStringLiteral("select op.codordenacao, op.nomeordenacao from ordenacao op"), false);
    m_historico = consulta(connection,
                           SqlHistorico({QStringLiteral("ordenacao"), QStringLiteral("codordenacao"),
                                         QStringLiteral("nomeordenacao"), 200}),
                           false);
    ConfiguraHistorico(*m_historico, QStringLiteral("nomeordenacao"), QStringLiteral("Nome Ordenação"));
    m_dsLista = new DataSource(m_lista.get(), this);
    m_dsLista->setObjectName(QStringLiteral("DSListaOrdenacao"));
    m_dsLookup = new DataSource(m_lookup.get(), this);
    m_dsLookup->setObjectName(QStringLiteral("DSListaLoockupOrdenacao"));
}

TDMOrdenacao::~TDMOrdenacao() = default;

TDMOrdenacao& DMOrdenacao()
{
    return ModuloDados<TDMOrdenacao>();
}
