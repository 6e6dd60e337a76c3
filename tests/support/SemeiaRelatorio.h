#pragma once

#include "SessaoTeste.h"
#include "platform/data/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// Report definitions written straight into the report tables, for the tests that print them
// (the window's and the command's).

struct ColunaSemeada
{
    QString campo;
    QString caption;
    QString tipocampo;
    int posicao = 0;
    bool visivel = true;
    double largura = 80;
    bool totalizar = false;
    QString alinhamento = QStringLiteral("Esquerda");
    QString formula = {};
    QString formato = QStringLiteral("Nenhuma");
};

struct FiltroSemeado
{
    QString campo;
    QString caption;
    QString filtro;
    QString tipocampo;
    QString valorpadrao = {};
};

struct OrdenacaoSemeada
{
    QString campo;
    QString caption;
    bool decrescente = false;
    int posicao = 1;
};

struct RelatorioSemeado
{
    QString nomerelatorio;
    QString modulo = QStringLiteral("Cidade");
    QString orientacao = QStringLiteral("Retrato");
    int tamanhofonte = 10;
    bool zebrado = true;
    QList<ColunaSemeada> colunas;
    QList<FiltroSemeado> filtros;
    QList<OrdenacaoSemeada> ordenacoes;
};

// Writes the definition and its children in the order given (not by position); answers its code.
int SemeiaRelatorio(Connection& c, const RelatorioSemeado& relatorio);

// The company "Quorvane Demonstração Ltda" and seven cities in place of what the tables held:
// Cuiabá, Sinop, Sorriso and Alta Floresta (no IBGE code) in MT, Santos and Campinas in SP,
// Porto Velho in RO.
void SemeiaCidades(Connection& c);
QString RazaoSocialSemeada();

// A definition over the city module with every feature a print has: "Paisagem", font size 12,
// shaded rows; columns written out of position order, one hidden; alignments; "Código IBGE"
// summed; a calculated column "Milhares" = "código ibge" * 0,001 (decimal comma, title in
// another letter case) in "2 Casas Decimais", summed though not marked; three filters (UF
// "Diferente" RO, "Código IBGE" "Maior ou Igual" blank, Cidade "Não Contém" Sorriso); orderings
// UF descending then Cidade, written in reverse.
RelatorioSemeado RelatorioCompletoCidades();
// What it prints with its default filter values over SemeiaCidades: the cities in order, the
// sum of "Código IBGE" and of "Milhares" as printed.
QStringList CidadesDoRelatorioCompleto();
QString SomaCodigoIbgeDoRelatorioCompleto();
QString SomaMilharesDoRelatorioCompleto();

// Where the printing tests start: a company database with SemeiaCidades, an employee logged in,
// the company record read again and the module lists registered; `banco()` is a connection of
// the test's own to that database.
class SessaoRelatorios
{
public:
    SessaoRelatorios();
    SessaoTeste& sessao() { return m_sessao; }
    Connection& banco() { return *m_banco; }

private:
    SessaoTeste m_sessao;
    std::unique_ptr<Connection> m_banco;
};
