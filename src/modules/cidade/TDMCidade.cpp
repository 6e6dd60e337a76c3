#include "modules/cidade/TDMCidade.h"

#include "modules/ModuloDados.h"

namespace {
// Lists show "Exterior" as "Sim"/"Não"; the record keeps the plain texts its history writes.
const DescricaoModulo kCidade{
    .nome = QStringLiteral("Cidade"),
    .tabela = QStringLiteral("cidade"),
    .apelido = QStringLiteral("cid"),
    .chave = QStringLiteral("codcidade"),
    .colunas = QStringLiteral("cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, cid.exterior, "
                              "cid.regiao"),
    .rotulos = {{"codcidade", "Código"},
                {"nomecidade", "Cidade"},
                {"uf", "UF"},
                {"codigomunicipio", "Código IBGE"},
                {"exterior", "Exterior"},
                {"regiao", "Região"}},
    .lookup = QStringLiteral("select cid.codcidade, cast(cid.nomecidade || ' - ' || cid.uf as varchar(43))"
                             " as nomecidade from cidade cid order by 2, cid.uf"),
    .historico = {QStringLiteral("codcidade"), 8, QStringLiteral("Código")},
    .campoSimNao = QStringLiteral("exterior"),
};
} // namespace

TDMCidade::TDMCidade(Connection& connection, QObject* parent) : ModuloDadosPadrao(connection, kCidade, parent)
{}

void TDMCidade::RegistraLista()
{
    RegistraListaModulo(kCidade);
}

TDMCidade& DMCidade()
{
    return ModuloDados<TDMCidade>();
}
