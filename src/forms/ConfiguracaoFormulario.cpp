/*
 * Saves and restores each employee's settings for one form through two shared queries of the
 * connection module. One row per employee and form holds the last sort code, and one row per named
 * grid holds its layout, font size and sort field list. Saving creates or edits the form row and
 * applies it first, so its key is known before each grid row is written. All of this happens in
 * one transaction that is committed only at the end. Loading reads the form row, then each grid's
 * row, and sets the sort code last. Both run inside runGuarded under their own unit and method
 * names.
 */
#include "forms/ConfiguracaoFormulario.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"
#include "security/FuncionarioLogado.h"

#include <QWidget>

namespace {
// Unit names for runGuarded and the error log. Saving and loading report under different names.
const QString kUnidadeSalva = QStringLiteral("funcoes");
const QString kUnidadeCarrega = QStringLiteral("UFuncoesFormularioPadrao");

// Reopens the shared form-settings query for one employee and form. Closing first means it is
// reopened with these parameters rather than left on an earlier call's rows.
void abreConfiguracao(Query& q, int funcionario, const QString& formulario)
{
    q.close();
    q.setParam(QStringLiteral("codfuncionario"), funcionario);
    q.setParam(QStringLiteral("formulario"), formulario);
    q.open();
}

// The same for the grid-settings query, which selects one grid's row by the form row's key and the
// grid's object name.
void abreListas(Query& q, const QVariant& configuracao, const QString& nomeLista)
{
    q.close();
    q.setParam(QStringLiteral("codconfiguracaoformulario"), configuracao);
    q.setParam(QStringLiteral("nomelista"), nomeLista);
    q.open();
}

// The grids whose settings the form keeps: those with a name to keep them under.
QList<TDBGridC*> gradesDoFormulario(QWidget* form)
{
    QList<TDBGridC*> grades;
    for (TDBGridC* grade : form->findChildren<TDBGridC*>())
        if (!grade->objectName().isEmpty())
            grades << grade;
    return grades;
}

// A sort field list cut short would name a field that does not exist, or sort by half of
// one: one that does not fit is not kept at all.
QString ordenacaoQueCabe(const QString& ordenacao, const Field& coluna, const TDBGridC& grade)
{
    // A column size of zero or less counts as no limit. Example: with a column of 40, a
    // 45-character list is logged and stored empty, while a 40-character list passes unchanged.
    if (coluna.size() <= 0 || ordenacao.size() <= coluna.size())
        return ordenacao;
    GravaLogErro(kUnidadeSalva, QStringLiteral("configuracaoformulariolistas"), false,
                 QStringLiteral("Ordenação da lista %1 com %2 caracteres não cabe em %3; guardada vazia: %4")
                     .arg(grade.objectName())
                     .arg(ordenacao.size())
                     .arg(coluna.size())
                     .arg(ordenacao),
                 QStringLiteral("SalvaConfiguracaoFormulario"));
    return QString();
}

void salvaGrade(Query& listas, const QVariant& configuracao, const TDBGridC& grade)
{
    // A grid's row is appended on its first save and edited after that, so saving again never
    // duplicates it.
    abreListas(listas, configuracao, grade.objectName());
    if (listas.isEmpty()) {
        listas.append();
        listas.fieldByName(QStringLiteral("codconfiguracaoformulario")).setValue(configuracao);
        listas.fieldByName(QStringLiteral("nomelista")).setValue(grade.objectName());
    } else {
        listas.edit();
    }
    listas.fieldByName(QStringLiteral("lista")).setValue(grade.saveLayout());
    listas.fieldByName(QStringLiteral("tamanhofonte")).setValue(TamanhoFonte(&grade));
    // A grid without a query leaves the ordering field alone: an existing row keeps its stored
    // sort, and a new row gets none set.
    if (const Query* dados = grade.query()) {
        Field& ordenacao = listas.fieldByName(QStringLiteral("ordenacao"));
        ordenacao.setValue(ordenacaoQueCabe(dados->indexFieldNames(), ordenacao, grade));
    }
    // Posted and applied per grid, but the rows belong to the caller's transaction and only last
    // once it commits.
    listas.post();
    listas.applyUpdates();
}

void carregaGrade(Query& listas, const QVariant& configuracao, TDBGridC& grade)
{
    abreListas(listas, configuracao, grade.objectName());
    // Without a stored row the grid keeps the state it was built with.
    if (listas.isEmpty())
        return;
    const QByteArray layout = listas.fieldByName(QStringLiteral("lista")).value().toByteArray();
    // An empty stored layout is not restored, so the grid keeps its designed columns.
    if (!layout.isEmpty())
        grade.restoreLayout(layout); // a layout that does not fit is logged by the grid
    // AplicaTamanhoFonte rejects stored sizes outside kTamanhoFonteMinimo..kTamanhoFonteMaximo,
    // and the font then stays as it is.
    AplicaTamanhoFonte(&grade, listas.fieldByName(QStringLiteral("tamanhofonte")).asInteger());
    const QString ordenacao = listas.fieldByName(QStringLiteral("ordenacao")).asString();
    // The sort is applied last, after the layout and font. It is skipped when nothing is stored or
    // the grid has no query.
    if (ordenacao.isEmpty() || !grade.query())
        return;
    // Only a failing sort is caught here. It is logged and the loop goes on with the remaining
    // grids.
    try {
        grade.query()->setIndexFieldNames(ordenacao);
    } catch (const std::exception& e) {
        // A list that lost a field keeps its rows in the order it has.
        GravaLogErro(kUnidadeCarrega, QStringLiteral("configuracaoformulariolistas"), false,
                     QStringLiteral("Ordenação guardada da lista %1 deixada de lado: %2")
                         .arg(grade.objectName(), QString::fromUtf8(e.what())),
                     QStringLiteral("CarregaConfiguracaoFormulario"));
    }
}
} // namespace

// QFont::pointSize returns -1 for a font sized in pixels. AplicaTamanhoFonte would later reject
// that value.
int TamanhoFonte(const QWidget* controle)
{
    return controle->font().pointSize();
}

bool AplicaTamanhoFonte(QWidget* controle, int tamanho)
{
    // Example: 5 or 73 returns false and leaves the font untouched; 6 and 72 are accepted.
    if (tamanho < kTamanhoFonteMinimo || tamanho > kTamanhoFonteMaximo)
        return false;
    QFont fonte = controle->font();
    fonte.setPointSize(tamanho);
    controle->setFont(fonte);
    return true;
}

void SalvaConfiguracaoFormulario(QWidget* form, int codigoUltimaOrdenacao)
{
    runGuarded(kUnidadeSalva, QStringLiteral("SalvaConfiguracaoFormulario"), [&] {
        // Everything up to the commit below runs in one transaction on the Postgres connection, so
        // the form row and every grid row are committed together.
        TransactionScope escopo(DMConexao().DBPostgres());
        Query& q = DMConexao().QConfiguracaoFormulario();
        const int funcionario = CodFuncionarioLogado();
        abreConfiguracao(q, funcionario, form->objectName());
        if (q.isEmpty()) {
            q.append(); // the key comes from its sequence at once
            q.fieldByName(QStringLiteral("codfuncionario")).setValue(funcionario);
            q.fieldByName(QStringLiteral("formulario")).setValue(form->objectName());
        } else {
            q.edit();
        }
        q.fieldByName(QStringLiteral("codigoultimaordenacao")).setValue(codigoUltimaOrdenacao);
        q.post();
        // Applied before reading the key, because each grid row is written with the form row's
        // key.
        q.applyUpdates();
        const QVariant configuracao = q.fieldByName(QStringLiteral("codconfiguracaoformulario")).value();
        Query& listas = DMConexao().QListasFormulario();
        for (const TDBGridC* grade : gradesDoFormulario(form))
            salvaGrade(listas, configuracao, *grade);
        escopo.commit();
    });
}

void CarregaConfiguracaoFormulario(QWidget* form, int& codigoUltimaOrdenacao)
{
    runGuarded(kUnidadeCarrega, QStringLiteral("CarregaConfiguracaoFormulario"), [&] {
        Query& q = DMConexao().QConfiguracaoFormulario();
        abreConfiguracao(q, CodFuncionarioLogado(), form->objectName());
        // No stored row: the grids and codigoUltimaOrdenacao stay unchanged.
        if (q.isEmpty())
            return;
        const QVariant configuracao = q.fieldByName(QStringLiteral("codconfiguracaoformulario")).value();
        Query& listas = DMConexao().QListasFormulario();
        for (TDBGridC* grade : gradesDoFormulario(form))
            carregaGrade(listas, configuracao, *grade);
        // Set only after every grid has loaded, so an error that escapes a grid leaves the
        // caller's value as it was.
        codigoUltimaOrdenacao = q.fieldByName(QStringLiteral("codigoultimaordenacao")).asInteger();
    });
}
