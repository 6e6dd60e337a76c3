/*
 * Stores, for each logged-in employee and each form, the code of the last sort order used, in the
 * form-configuration query. The form is identified only by its object name, so two forms with the
 * same object name share one setting. The row is created the first time it is saved, and every
 * failure is logged and not rethrown.
 */
#include "forms/UFuncoesFormulariosPadrao.h"

#include "database/TDMConexao.h"
#include "platform/data/Query.h"
#include "shell/base/uFuncoesUteis.h"

#include <QWidget>

namespace {
void abreConfiguracao(Query& q, const QVariant& codFuncionario, const QString& formulario)
{
    // The query is closed before its parameters change so that open() reads the rows of the new
    // employee and form pair.
    q.close();
    q.setParam(QStringLiteral("codfuncionario"), codFuncionario);
    q.setParam(QStringLiteral("formulario"), formulario);
    q.open();
}
} // namespace

void SalvaConfiguracaoFormulario(QWidget* form, int codigoUltimaOrdenacao)
{
    try {
        Query& q = DMConexao().QConfiguracaoFormulario();
        const QVariant codFuncionario =
            DMConexao().QFuncionarioLogado().fieldByName(QStringLiteral("codfuncionario")).value();
        const QString formulario = form->objectName();
        abreConfiguracao(q, codFuncionario, formulario);
        // No row yet: one is inserted with just the key pair, written, and the query reopened, so
        // that the edit below works on the stored row.
        if (q.isEmpty()) {
            q.append();
            q.fieldByName(QStringLiteral("codfuncionario")).setValue(codFuncionario);
            q.fieldByName(QStringLiteral("formulario")).setValue(formulario);
            q.applyUpdates();
            abreConfiguracao(q, codFuncionario, formulario);
        }
        q.edit();
        q.fieldByName(QStringLiteral("codigoultimaordenacao")).setValue(codigoUltimaOrdenacao);
        q.applyUpdates();
    } catch (const std::exception& e) {
        // The exception is swallowed after logging, so the caller goes on as if the setting had
        // been saved.
        GravaLogErro(QStringLiteral("funcoes"), QStringLiteral("configuracaoformulario"), true,
                     QString::fromUtf8(e.what()), QStringLiteral("SalvaConfiguracaoFormulario"));
    }
}
