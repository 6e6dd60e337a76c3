#include "modules/emitente/UCEmitente.h"

#include "database/TDMConexao.h"
#include "database/cFuncoesConexaoBanco.h"
#include "forms/AjudaFormulario.h"
#include "forms/VerificacaoCampos.h"
#include "modules/emitente/TFEmitente.h"
#include "platform/data/Query.h"
#include "shell/base/uFuncoesUteis.h"

namespace {
void registraErro(const QString& funcao, const std::exception& e)
{
    GravaLogErro(QStringLiteral("Emitente"), QStringLiteral("Emitente"), true, QString::fromUtf8(e.what()),
                 funcao);
}

bool editando(const Query& q)
{
    return q.state() == Query::State::Edit || q.state() == Query::State::Insert;
}
} // namespace

namespace UCEmitente {

void ChamaEmitente()
{
    try {
        Query& emitente = DMConexao().TabEmitente();
        if (!emitente.isActive())
            emitente.open();
        emitente.edit(); // a database without a company starts its row here
        {
            TFEmitente janela;
            janela.exec();
        }
        // However the window went, nothing half-typed stays pending.
        if (editando(emitente))
            emitente.cancel();
        emitente.cancelUpdates();
        LiberaMemoria();
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("ChamaEmitente"), e);
    }
}

void GravarEmitente(TFEmitente& janela)
{
    Query& emitente = DMConexao().TabEmitente();
    try {
        janela.LimpaControleAtivo();
        if (emitente.isActive())
            emitente.updateRecord();
        if (!VerificaCamposObrigatorios(&janela))
            return;
        if (editando(emitente) || emitente.updatesPending())
            emitente.applyUpdates();
        emitente.refresh();
        ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        janela.accept();
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("GravarEmitente"), e);
        if (emitente.isActive() && emitente.state() == Query::State::Browse && !emitente.isEmpty())
            emitente.edit();
    }
}

void FecharEmitente(TFEmitente& janela)
{
    try {
        janela.LimpaControleAtivo();
        Query& emitente = DMConexao().TabEmitente();
        emitente.cancel();
        emitente.cancelUpdates();
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("FecharEmitente"), e);
    }
    janela.reject();
}

void RegistraEmitente()
{
    RegistraChamaEmitente(&ChamaEmitente);
}

} // namespace UCEmitente
