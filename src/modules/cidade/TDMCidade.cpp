#include "modules/cidade/TDMCidade.h"

#include "forms/TFHistoricoPadrao.h"
#include "modules/ConsultaModulo.h"
#include "modules/ModuloDados.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/FiltroHistorico.h"

namespace {
const QString kColunas = QStringLiteral("select cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, "
                                        "cid.exterior, cid.regiao from cidade cid");

const Rotulos kRotulos = {
    {"codcidade", "Código"},  {"nomecidade", "Cidade"}, {"uf", "UF"}, {"codigomunicipio", "Código IBGE"},
    {"exterior", "Exterior"}, {"regiao", "Região"},
};

// Lists show "Exterior" as "Sim"/"Não"; the record keeps the plain texts its history writes.
std::unique_ptr<Query> consulta(Connection& c, const QString& sql, bool cadastro, bool lista = false)
{
    return ConsultaModulo(c, sql, kRotulos, cadastro, lista ? QStringLiteral("exterior") : QString());
}
} // namespace

TDMCidade::TDMCidade(Connection& connection, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMCidade"));
    m_lista = consulta(connection, kColunas, true, true);
    m_tabela = consulta(connection, kColunas + QStringLiteral(" where cid.codcidade = :codcidade"), true);
    // The key comes from the sequence; nobody types it.
    m_tabela->setFieldReadOnly(QStringLiteral("codcidade"), true);
    m_pesquisa = consulta(connection, kColunas, false, true);
    m_pesquisa->setFilterCaseInsensitive(true);
    m_lookup =
        consulta(connection,
                 QStringLiteral("select cid.codcidade, cast(cid.nomecidade || ' - ' || cid.uf as varchar(43))"
                                " as nomecidade from cidade cid order by 2, cid.uf"),
                 false);
    m_historico = consulta(
        connection,
        SqlHistorico({QStringLiteral("cidade"), QStringLiteral("codcidade"), QStringLiteral("codcidade"), 8}),
        false);
    ConfiguraHistorico(*m_historico, QStringLiteral("codcidade"), QStringLiteral("Código"));
    m_dsLista = new DataSource(m_lista.get(), this);
    m_dsLista->setObjectName(QStringLiteral("DSListaCidade"));
    m_dsLookup = new DataSource(m_lookup.get(), this);
    m_dsLookup->setObjectName(QStringLiteral("DSListaLoockupCidade"));
}

TDMCidade::~TDMCidade() = default;

TDMCidade& DMCidade()
{
    return ModuloDados<TDMCidade>();
}
