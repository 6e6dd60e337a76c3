/*
 * Seeds report definitions, the city table and one company straight through SQL, and supplies the
 * values a correct print of the full definition must show. SemeiaRelatorio inserts the header,
 * then its columns, filters and orderings, all keyed by the code the header insert returns.
 * SessaoRelatorios prepares a logged-in session whose database holds the seeded cities.
 * RelatorioCompletoCidades can then be written with SemeiaRelatorio, and its print compared with
 * the expected-value helpers.
 */
#include "SemeiaRelatorio.h"

#include "database/TDMConexao.h"
#include "modules/descricoes/ListasRegistradas.h"
#include "platform/data/Query.h"

#include <QVariantMap>

int SemeiaRelatorio(Connection& c, const RelatorioSemeado& r)
{
    // The header's code comes from `returning codrelatorio`, and every child row below carries it
    // as :r. datarelatorio is set by the server to current_date.
    const int codigo =
        c.scalar(QStringLiteral(
                     "insert into relatorio (nomerelatorio, modulo, orientacao, tamanhofonte, zebrado, "
                     "datarelatorio) values (:nome, :modulo, :orientacao, :fonte, :zebrado, current_date) "
                     "returning codrelatorio"),
                 {{QStringLiteral("nome"), r.nomerelatorio},
                  {QStringLiteral("modulo"), r.modulo},
                  {QStringLiteral("orientacao"), r.orientacao},
                  {QStringLiteral("fonte"), r.tamanhofonte},
                  {QStringLiteral("zebrado"), r.zebrado}})
            .toInt();
    // Rows go in in list order, whatever their posicao.
    for (const ColunaSemeada& k : r.colunas)
        c.exec(QStringLiteral(
                   "insert into relatoriocampo (codrelatorio, campo, caption, tipocampo, posicao, "
                   "visivel, largura, totalizar, alinhamento, formula, formato) values (:r, :campo, "
                   ":caption, :tipo, :posicao, :visivel, :largura, :totalizar, :alinhamento, :formula, "
                   ":formato)"),
               {{QStringLiteral("r"), codigo},
                {QStringLiteral("campo"), k.campo},
                {QStringLiteral("caption"), k.caption},
                {QStringLiteral("tipo"), k.tipocampo},
                {QStringLiteral("posicao"), k.posicao},
                {QStringLiteral("visivel"), k.visivel},
                {QStringLiteral("largura"), k.largura},
                {QStringLiteral("totalizar"), k.totalizar},
                {QStringLiteral("alinhamento"), k.alinhamento},
                {QStringLiteral("formula"), k.formula},
                {QStringLiteral("formato"), k.formato}});
    for (const FiltroSemeado& f : r.filtros)
        c.exec(QStringLiteral("insert into relatoriofiltro (codrelatorio, campo, caption, filtro, tipocampo, "
                              "valorpadrao) values (:r, :campo, :caption, :filtro, :tipo, :valor)"),
               {{QStringLiteral("r"), codigo},
                {QStringLiteral("campo"), f.campo},
                {QStringLiteral("caption"), f.caption},
                {QStringLiteral("filtro"), f.filtro},
                {QStringLiteral("tipo"), f.tipocampo},
                {QStringLiteral("valor"), f.valorpadrao}});
    for (const OrdenacaoSemeada& o : r.ordenacoes)
        c.exec(QStringLiteral(
                   "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) "
                   "values (:r, :campo, :caption, :decrescente, :posicao)"),
               {{QStringLiteral("r"), codigo},
                {QStringLiteral("campo"), o.campo},
                {QStringLiteral("caption"), o.caption},
                {QStringLiteral("decrescente"), o.decrescente},
                {QStringLiteral("posicao"), o.posicao}});
    return codigo;
}

QString RazaoSocialSemeada()
{
    return QStringLiteral("Quorvane Demonstração Ltda");
}

void SemeiaCidades(Connection& c)
{
    // emitente is emptied before cidade because its row refers to a city. The regime row is left
    // alone when it already exists.
    c.exec(QStringLiteral(
        "delete from emitente; delete from cidade;"
        "insert into cidade (codcidade, nomecidade, uf, codigomunicipio, regiao) values"
        " (1, 'Cuiabá', 'MT', 5103403, 'Centro-Oeste'), (2, 'Sinop', 'MT', 5107909, 'Centro-Oeste'),"
        " (3, 'Sorriso', 'MT', 5107925, 'Centro-Oeste'), (4, 'Santos', 'SP', 3548500, 'Sudeste'),"
        " (5, 'Campinas', 'SP', 3509502, 'Sudeste'), (6, 'Porto Velho', 'RO', 1100205, 'Norte'),"
        " (7, 'Alta Floresta', 'MT', null, 'Centro-Oeste');"
        "insert into regimetributario (codregime, nomeregime) values (1, 'Simples Nacional')"
        " on conflict (codregime) do nothing"));
    // The company is tied to city 1 and regime 1, both written just above.
    c.exec(QStringLiteral("insert into emitente (codcidade, codregime, razaosocial, nomefantasia)"
                          " values (1, 1, :razao, 'Quorvane')"),
           {{QStringLiteral("razao"), RazaoSocialSemeada()}});
}

RelatorioSemeado RelatorioCompletoCidades()
{
    RelatorioSemeado r;
    r.nomerelatorio = QStringLiteral("Cidades por UF");
    r.orientacao = QStringLiteral("Paisagem");
    r.tamanhofonte = 12;
    r.zebrado = true;
    const QString inteiro = QStringLiteral("TIntegerField");
    const QString texto = QStringLiteral("TStringField");
    // In list order the positions are 1, 4, 0, 2, 3, 5, and codcidade is hidden, so the written
    // order differs from the position order.
    r.colunas = {
        {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), texto, 1, true, 200},
        {QStringLiteral("codcidade"), QStringLiteral("Código"), inteiro, 4, false, 60},
        {QStringLiteral("uf"), QStringLiteral("UF"), texto, 0, true, 40, false,
         QStringLiteral("Centralizado")},
        {QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE"), inteiro, 2, true, 110, true,
         QStringLiteral("Direita")},
        {QString(), QStringLiteral("Milhares"), QStringLiteral("Calculado"), 3, true, 110, false,
         QStringLiteral("Direita"), QStringLiteral(" \"código ibge\" * 0,001"),
         QStringLiteral("2 Casas Decimais")},
        {QStringLiteral("regiao"), QStringLiteral("Região"), texto, 5, true, 120},
    };
    // Over the seeded cities, "Diferente" RO drops Porto Velho and "Não Contém" Sorriso drops
    // Sorriso. The expected list still holds Alta Floresta, whose IBGE code is null, so the blank
    // "Maior ou Igual" filter removes nothing.
    r.filtros = {
        {QStringLiteral("uf"), QStringLiteral("UF"), QStringLiteral("Diferente"), texto,
         QStringLiteral("RO")},
        {QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE"), QStringLiteral("Maior ou Igual"),
         inteiro},
        {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("Não Contém"), texto,
         QStringLiteral("Sorriso")},
    };
    // Cidade is written first, but posicao 1 puts UF first, descending.
    r.ordenacoes = {
        {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), false, 2},
        {QStringLiteral("uf"), QStringLiteral("UF"), true, 1},
    };
    return r;
}

QStringList CidadesDoRelatorioCompleto()
{
    // UF descending puts SP (Campinas, Santos) before MT (Alta Floresta, Cuiabá, Sinop), with
    // names ascending within each UF.
    return {QStringLiteral("Campinas"), QStringLiteral("Santos"), QStringLiteral("Alta Floresta"),
            QStringLiteral("Cuiabá"), QStringLiteral("Sinop")};
}

QString SomaCodigoIbgeDoRelatorioCompleto()
{
    // The sum of the printed cities' codes is 3509502 + 3548500 + 5103403 + 5107909 = 17269314;
    // Alta Floresta's null adds nothing.
    return QStringLiteral("17269314");
}

QString SomaMilharesDoRelatorioCompleto()
{
    // 17269314 × 0,001 = 17269,314, shown with two decimals and a decimal comma.
    return QStringLiteral("17269,31");
}

SessaoRelatorios::SessaoRelatorios()
{
    // CAIXA is added and logged in before the cities are seeded. The test's own connection reaches
    // the session's database by its name.
    m_sessao.entraComoCaixa();
    m_banco = std::make_unique<Connection>(testServerSettings(m_sessao.banco()));
    SemeiaCidades(*m_banco);
    Query& emitente = DMConexao().TabEmitente();
    // Reopening TabEmitente makes the data module read the company row that SemeiaCidades just
    // replaced.
    emitente.close();
    emitente.open();
    RegistraListasModulos();
}
