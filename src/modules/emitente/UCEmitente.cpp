/*
 * Controls the company record on TabEmitente: opening the window at login or from the menu,
 * confirming, and cancelling. abreJanela puts the row in edit, runs the modal window, and
 * afterwards cancels anything still pending, whichever way the window closed. g_pelaMenu is true
 * only while a window opened from the menu is up, and it decides whether grava writes a history
 * entry together with the row. Each entry point runs inside runGuarded under the "Emitente"
 * module.
 */
#include "modules/emitente/UCEmitente.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/Eventos.h"
#include "database/TDMConexao.h"
#include "database/cFuncoesConexaoBanco.h"
#include "forms/AjudaFormulario.h"
#include "forms/VerificacaoCampos.h"
#include "modules/emitente/TFEmitente.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"
#include "security/GravaHistoricoRegistro.h"
#include "security/PermissaoFuncionario.h"

namespace {
const QString kModulo = QStringLiteral("Emitente");

// The company window was opened from the menu: its saves are changes a user asked for, with
// the right to make them, and are recorded in the history.
bool g_pelaMenu = false;

// GravarEmitente reads the returned bool to decide whether to put the row back into edit.
bool registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    return runGuarded(kModulo, funcao, trabalho, ShowError::Yes, kModulo);
}

bool editando(const Query& q)
{
    return q.state() == Query::State::Edit || q.state() == Query::State::Insert;
}

void abreJanela(bool pelaMenu)
{
    Query& emitente = DMConexao().TabEmitente();
    if (!emitente.isActive())
        emitente.open();
    emitente.edit(); // a database without a company starts its row here
    g_pelaMenu = pelaMenu;
    {
        TFEmitente janela;
        janela.exec();
    }
    g_pelaMenu = false;
    // However the window went, nothing half-typed stays pending.
    if (editando(emitente))
        emitente.cancel();
    // Drops cached updates that were never applied, after cancel has cleared any row still in edit
    // or insert.
    emitente.cancelUpdates();
    LiberaMemoria();
}

// The row and, from the menu, its history entry, together or neither.
void grava(Query& emitente)
{
    // commit is reached only after both the history entry and applyUpdates have finished. An
    // exception in either step skips it.
    TransactionScope escopo(emitente.connection());
    if (g_pelaMenu && editando(emitente)) {
        // Read before applyUpdates, which works on the row whose state is being tested.
        const bool inserindo = emitente.state() == Query::State::Insert;
        GravaHistoricoRegistro(emitente, kModulo, QStringLiteral("emitente"),
                               emitente.fieldByName(QStringLiteral("codemitente")).asInteger(), 0,
                               inserindo ? taInsercao : taAlteracao);
    }
    emitente.applyUpdates();
    escopo.commit();
}
} // namespace

namespace UCEmitente {

void ChamaEmitente()
{
    registrando(QStringLiteral("ChamaEmitente"), [] { abreJanela(false); });
}

void AlterarEmitente()
{
    registrando(QStringLiteral("AlterarEmitente"), [] {
        if (PermissaoFuncionario(kModulo, cpAlterar))
            abreJanela(true);
    });
}

void GravarEmitente(TFEmitente& janela)
{
    Query& emitente = DMConexao().TabEmitente();
    const bool gravado = registrando(QStringLiteral("GravarEmitente"), [&] {
        // Order matters. The active control hands over its value, updateRecord copies the controls
        // into the row, and only then are the required fields checked against what was typed.
        janela.LimpaControleAtivo();
        if (emitente.isActive())
            emitente.updateRecord();
        if (!VerificaCamposObrigatorios(&janela))
            return;
        if (editando(emitente) || emitente.updatesPending())
            grava(emitente);
        // The refresh, the alert and the closing run even when there was nothing to save.
        emitente.refresh();
        ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        janela.accept();
    });
    // After a refused save, a row left in Browse goes back into edit so the user can keep typing.
    if (!gravado && emitente.isActive() && emitente.state() == Query::State::Browse && !emitente.isEmpty())
        emitente.edit();
}

void FecharEmitente(TFEmitente& janela)
{
    registrando(QStringLiteral("FecharEmitente"), [&] {
        // Refused values are dropped before the active control hands over its value, so a rejected
        // entry is not committed.
        discardRefusedValues(&janela);
        janela.LimpaControleAtivo();
        Query& emitente = DMConexao().TabEmitente();
        emitente.cancel();
        emitente.cancelUpdates();
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    });
    // Called outside the guarded work, so the window closes whatever registrando returned.
    janela.reject();
}

void RegistraEmitente()
{
    RegistraChamaEmitente(&ChamaEmitente);
}

} // namespace UCEmitente
