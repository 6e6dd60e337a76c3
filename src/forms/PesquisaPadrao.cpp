/*
 * Each function runs its work under the unit UFuncoesFormularioPadrao through runGuarded, so an
 * error is logged and shown rather than thrown to the caller.
 */
#include "forms/PesquisaPadrao.h"

#include "base/GuardedRunner.h"
#include "controls/TDBLookupComboBoxC.h"
#include "platform/data/DataSource.h"

namespace {
void registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    runGuarded(QStringLiteral("UFuncoesFormularioPadrao"), funcao, trabalho);
}
} // namespace

void PesquisaPadrao(const QString& campoChave, int codigo, DataSource* dados)
{
    registrando(QStringLiteral("PesquisaPadrao"), [&] {
        if (codigo <= 0 || !dados || !dados->query())
            return;
        Query& q = *dados->query();
        // A failed locate leads to one refresh and one more locate; if the row is still missing,
        // the cursor stays where the refresh left it.
        if (!q.locate(campoChave, codigo)) {
            q.refresh();
            q.locate(campoChave, codigo);
        }
    });
}

void PesquisaPadrao(int codigo, TDBLookupComboBoxC* lookup)
{
    registrando(QStringLiteral("PesquisaPadrao"), [&] {
        if (codigo <= 0 || !lookup)
            return;
        if (DataSource* lista = lookup->listSource(); lista && lista->query())
            lista->query()->refresh();
        if (DataSource* dados = lookup->dataSource(); dados && dados->query()) {
            Query& q = *dados->query();
            // Only a row in Browse is put into Edit; a row already in Insert or Edit keeps that
            // state.
            if (q.state() == Query::State::Browse)
                q.edit();
            q.fieldByName(lookup->dataField()).setValue(codigo);
        }
        lookup->setKeyValue(codigo);
    });
}

void PreencheParametro(DataSource* detalhe, DataSource* mestre)
{
    registrando(QStringLiteral("PreencheParametro"), [&] {
        Query& d = *detalhe->query();
        const Query& m = *mestre->query();
        // The query is closed first so that the parameter values set below take effect when it
        // opens again.
        d.close();
        for (const QString& nome : d.paramNames())
            d.setParam(nome, m.fieldByName(nome).value());
        d.open();
    });
}
