#include "modules/regimetributario/TDMRegime_Tributario.h"

#include "forms/TFHistoricoPadrao.h"
#include "modules/ConsultaModulo.h"
#include "modules/ModuloDados.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/FiltroHistorico.h"

namespace {
const QString kColunas =
    QStringLiteral("select rt.codregime, rt.nomeregime, rt.aliquota from regimetributario rt");
const Rotulos kRotulos = {
    {"codregime", "Código"}, {"nomeregime", "Regime Tributário"}, {"aliquota", "Alíquota"}};
} // namespace

TDMRegime_Tributario::TDMRegime_Tributario(Connection& connection, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMRegime_Tributario"));
    m_lista = ConsultaModulo(connection, kColunas, kRotulos, true);
    m_tabela = ConsultaModulo(connection, kColunas + QStringLiteral(" where rt.codregime = :codregime"),
                              kRotulos, true);
    m_tabela->setFieldReadOnly(QStringLiteral("codregime"), true);
    m_pesquisa = ConsultaModulo(connection, kColunas, kRotulos, false);
    m_pesquisa->setFilterCaseInsensitive(true);
    m_lookup = ConsultaModulo(connection,
                              QStringLiteral("select rt.codregime, rt.nomeregime from regimetributario rt"),
                              kRotulos, false);
    m_historico = ConsultaModulo(connection,
                                 SqlHistorico({QStringLiteral("regimetributario"),
                                               QStringLiteral("codregime"), QStringLiteral("codregime"), 8}),
                                 kRotulos, false);
    ConfiguraHistorico(*m_historico, QStringLiteral("codregime"), QStringLiteral("Código"));
    m_dsLista = new DataSource(m_lista.get(), this);
    m_dsLista->setObjectName(QStringLiteral("DSListaRegime_Tributario"));
    m_dsLookup = new DataSource(m_lookup.get(), this);
    m_dsLookup->setObjectName(QStringLiteral("DSListaLoockupRegime_Tributario"));
}

TDMRegime_Tributario::~TDMRegime_Tributario() = default;

TDMRegime_Tributario& DMRegime_Tributario()
{
    return ModuloDados<TDMRegime_Tributario>();
}
