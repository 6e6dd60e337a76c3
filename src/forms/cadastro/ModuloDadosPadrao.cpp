/*
 * Builds a module's standard queries from its description, each through ConsultaModulo on the same
 * connection, and wraps the list and lookup queries in data sources parented to this object. The
 * queries are held by unique_ptr members, so the search query stays null when the description has
 * no search.
 */
#include "forms/cadastro/ModuloDadosPadrao.h"

#include "forms/TFHistoricoPadrao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/FiltroHistorico.h"

ModuloDadosPadrao::ModuloDadosPadrao(Connection& connection, const DescricaoModulo& d, QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DM") + d.nome);
    const QString todas = SqlTodasColunas(d);
    // The yes-or-no column is passed only when simNao is true, and an empty name otherwise.
    const auto consulta = [&](const QString& sql, bool cadastro, bool simNao) {
        return ConsultaModulo(connection, sql, d.rotulos, cadastro, simNao ? d.campoSimNao : QString());
    };
    m_lista = consulta(SqlListaModulo(d), true, true);
    // The key is bound by a parameter named after its own column: apelido "c" and chave "id" give
    // " where c.id = :id".
    m_registro = consulta(todas + QStringLiteral(" where %1.%2 = :%2").arg(d.apelido, d.chave), true,
                          d.simNaoNoRegistro);
    m_registro->setFieldReadOnly(d.chave, true);
    if (d.pesquisa) {
        m_pesquisa = consulta(SqlEmOrdem(d), false, true);
        m_pesquisa->setFilterCaseInsensitive(true);
    }
    m_lookup = consulta(d.lookup, false, false);
    m_historico =
        consulta(SqlHistorico({d.tabela, d.chave, d.historico.coluna, d.historico.tamanho}), false, false);
    ConfiguraHistorico(*m_historico, d.historico.coluna, d.historico.titulo);
    m_dsLista = new DataSource(m_lista.get(), this);
    m_dsLista->setObjectName(QStringLiteral("DSLista") + d.nome);
    m_dsLookup = new DataSource(m_lookup.get(), this);
    m_dsLookup->setObjectName(QStringLiteral("DSListaLoockup") + d.nome);
}

ModuloDadosPadrao::~ModuloDadosPadrao() = default;
