/*
 * Runs the register operations a module shares with the others. Each public step first calls
 * CriarDM, then runs its body through Registrando, so errors are logged under the module, its
 * table and the operation's name. Novo and Alterar load the record query, put it in append or edit
 * state and open the register window modally. While that window is open, it calls Gravar or
 * Cancelar, which rely on m_janela and m_novo as set here. Gravar and Excluir write the history
 * and the record in one transaction, then refresh the list and position it.
 */
#include "forms/cadastro/ControladorCadastro.h"

#include "base/uFuncoesUteis.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/AjudaFormulario.h"
#include "forms/PesquisaPadrao.h"
#include "forms/RegisterDialog.h"
#include "forms/Sequencia.h"
#include "forms/TFHistoricoPadrao.h"
#include "forms/TFPesquisaPadrao.h"
#include "forms/VerificacaoCampos.h"
#include "platform/data/DataSource.h"
#include "platform/data/TransactionScope.h"
#include "security/GravaHistoricoRegistro.h"
#include "security/PermissaoFuncionario.h"

#include <memory>

namespace {
const QString kSemAlterar = QStringLiteral("Não Existe Informação A Ser Alterada!");
const QString kSemExcluir = QStringLiteral("Não Existe Informação A Ser Excluída!");

bool listaVazia(DataSource* lista)
{
    // A null source, a source without a query, a closed query or a query without rows all count as
    // empty.
    return !lista || !lista->query() || !lista->query()->isActive() || lista->query()->isEmpty();
}
} // namespace

ConstantesModulo DoModulo(const DescricaoModulo& d, ConstantesModulo extras)
{
    // These three fields always overwrite whatever `extras` held; the other fields of `extras` are
    // kept.
    extras.modulo = d.nomeModulo();
    extras.tabela = d.tabela;
    extras.chave = d.chave;
    return extras;
}

QString NomeFuncao(const ConstantesModulo& c, const QString& operacao)
{
    if (c.nomeNasFuncoes.isEmpty())
        return operacao;
    static const QStringList passosDoCadastro = {QStringLiteral("Novo"), QStringLiteral("Alterar"),
                                                 QStringLiteral("Excluir"), QStringLiteral("Gravar"),
                                                 QStringLiteral("Cancelar")};
    // An exact, case-sensitive match against the five register steps chooses the prefix; any other
    // name takes the module's name as a suffix.
    return passosDoCadastro.contains(operacao) ? c.nomeNasFuncoes + operacao : operacao + c.nomeNasFuncoes;
}

bool Registrando(const ConstantesModulo& c, const QString& funcao, const std::function<void()>& trabalho,
                 ShowError mostra)
{
    // tabelaNoLog is looked up by the operation's bare name, before NomeFuncao changes it; when
    // there is no entry, the module's table is named.
    return runGuarded(c.modulo, NomeFuncao(c, funcao), trabalho, mostra,
                      c.tabelaNoLog.value(funcao, c.tabela));
}

void ChamaHistoricoModulo(const ConstantesModulo& c, DataSource* lista, Query& historico,
                          const QString& janela, const QString& titulo)
{
    Registrando(c, QStringLiteral("ChamaHistorico"), [&] {
        TFHistoricoPadrao historicoJanela;
        historicoJanela.setWindowTitle(titulo);
        historicoJanela.setObjectName(janela);
        historicoJanela.modulo = c.modulo;
        // The selected code is set only when the list has rows; otherwise the window keeps its own
        // default.
        if (lista && lista->query() && !lista->query()->isEmpty())
            historicoJanela.CodigoSelecionado = lista->query()->fieldByName(c.chave).asInteger();
        // The window reads the caller's history query, which must stay valid until ChamaHistorico
        // returns.
        historicoJanela.dsHistoricoRegistro->setQuery(&historico);
        ChamaHistorico(historicoJanela);
    });
}

ControladorCadastro::ControladorCadastro(OpcoesCadastro opcoes) : m_o(std::move(opcoes)) {}

void ControladorCadastro::CriarDM() const
{
    // A module without a `dados` hook does nothing here. A failure is logged and shown, but the
    // caller goes on.
    if (m_o.dados)
        Registrando(m_o.constantes, QStringLiteral("CriarDM"), m_o.dados);
}

bool ControladorCadastro::permite(int operacao) const
{
    // A detail never asks for a right, so every operation is allowed.
    return m_o.detalhe || PermissaoFuncionario(m_o.constantes.modulo, operacao);
}

void ControladorCadastro::ChamaLista()
{
    CriarDM();
    Registrando(m_o.constantes, QStringLiteral("ChamaLista"), [&] {
        if (!m_o.lista || !PermissaoFuncionario(m_o.constantes.modulo, cpLista))
            return;
        {
            // The inner scope destroys the list window before LiberaMemoria runs.
            std::unique_ptr<QDialog> janela(m_o.lista());
            janela->exec();
        }
        LiberaMemoria();
    });
}

bool ControladorCadastro::abreRegistro(const QVariant& codigo)
{
    Query& r = m_o.registro();
    // Closed first so that the new key parameter is used on open; the parameter has the key
    // field's name.
    r.close();
    r.setParam(m_o.constantes.chave, codigo);
    r.open();
    return !r.isEmpty();
}

void ControladorCadastro::Novo(DataSource* lista, const Preenche& preenche)
{
    CriarDM();
    Registrando(m_o.constantes, QStringLiteral("Novo"), [&] {
        if (!permite(cpNovo))
            return;
        // The record query is opened on key 0 before the append; whether any row was found is
        // ignored.
        abreRegistro(0);
        m_o.registro().append();
        if (preenche)
            preenche(m_o.registro());
        // Set before the window opens, so Gravar and Cancelar treat the row as new whatever its
        // state becomes.
        m_novo = true;
        ChamaCadastro(lista);
    });
}

void ControladorCadastro::Alterar(DataSource* lista, const Preenche& prepara)
{
    CriarDM();
    Registrando(m_o.constantes, QStringLiteral("Alterar"), [&] {
        if (!permite(cpAlterar))
            return;
        if (listaVazia(lista)) {
            ExibeAlerta(kSemAlterar, TAPressioneESC);
            return;
        }
        // The hook sees the list's current row before the record is read; it must tell the user
        // why it refuses.
        if (m_o.recusaAlterar && m_o.recusaAlterar(*lista->query()))
            return;
        if (!abreRegistro(lista->query()->fieldByName(m_o.constantes.chave).value())) {
            // Deleted by someone else since the list was read.
            ExibeAlerta(kSemAlterar, TAPressioneESC);
            // The list is read again so the row that is gone disappears from it.
            lista->query()->refresh();
            return;
        }
        m_o.registro().edit();
        m_novo = false;
        if (prepara)
            prepara(m_o.registro());
        ChamaCadastro(lista);
    });
}

void ControladorCadastro::ChamaCadastro(DataSource* lista)
{
    Registrando(m_o.constantes, QStringLiteral("ChamaCadastro"), [&] {
        std::unique_ptr<RegisterDialog> janela(m_o.janela());
        // m_janela is a QPointer, so it becomes null once the window is destroyed; Gravar and
        // Cancelar, called while exec runs, reach the window through it.
        m_janela = janela.get();
        janela->ListaChamada = lista;
        if (!m_o.detalhe)
            DesabilitaCamposTabela(m_o.constantes.modulo, m_o.registro());
        janela->exec();
        // The window is destroyed before LiberaMemoria runs.
        janela.reset();
        LiberaMemoria();
    });
}

bool ControladorCadastro::Gravar(AposGravar depois)
{
    Query& r = m_o.registro();
    if (r.isActive())
        r.updateRecord();
    // No open register window means no save. The checks run in order (required fields, duplicates,
    // the module's own check), and the first that fails stops the save.
    if (!m_janela || !VerificaCamposObrigatorios(m_janela) ||
        !VerificaRegistroExistente(m_o.constantes.tabela, m_o.constantes.chave, m_o.constantes.campoPai,
                                   m_janela) ||
        (m_o.verificacao && !m_o.verificacao(*m_janela)))
        return false;
    // m_novo also covers a new row that has left the Insert state, for example one put into Edit
    // after a save failed.
    const bool inserindo = r.state() == Query::State::Insert || m_novo;
    // The key is read before the row is written; the history, gravaJunto and the list's new
    // position all use it.
    const QVariant codigo = r.fieldByName(m_o.constantes.chave).value();
    const bool gravado = Registrando(m_o.constantes, QStringLiteral("Gravar"), [&] {
        if (m_o.antesDeGravar)
            m_o.antesDeGravar(r);
        // The entry and the row are written together, or neither.
        TransactionScope escopo(r.connection());
        // The history entry is written before applyUpdates, inside the same transaction; the key
        // is narrowed with toInt.
        if (!m_o.detalhe)
            GravaHistoricoRegistro(r, m_o.constantes.modulo, m_o.constantes.tabela, codigo.toInt(), 0,
                                   inserindo ? taInsercao : taAlteracao);
        r.applyUpdates();
        if (m_o.gravaJunto)
            m_o.gravaJunto(codigo);
        escopo.commit();
    });
    if (!gravado) {
        // The user's values stay, pending, ready for another try.
        if (r.isActive() && r.state() == Query::State::Browse && !r.isEmpty())
            r.edit();
        return false;
    }
    m_novo = false;
    // Runs after the save has committed: a failure here is logged and shown, but Gravar still
    // answers true.
    Registrando(m_o.constantes, QStringLiteral("Gravar"), [&] {
        if (depois == AposGravar::Fechar)
            m_janela->close();
        if (depois != AposGravar::Navegar)
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        // The list is read again and moved to the saved row, so a new row is also found.
        if (DataSource* lista = m_janela ? m_janela->ListaChamada.data() : nullptr; lista && lista->query()) {
            lista->query()->refresh();
            lista->query()->locate(m_o.constantes.chave, codigo);
        }
    });
    return true;
}

void ControladorCadastro::Cancelar()
{
    Registrando(m_o.constantes, QStringLiteral("Cancelar"), [&] {
        Query& r = m_o.registro();
        // Worked out before cancel() changes the state.
        const bool inserindo = r.state() == Query::State::Insert || m_novo;
        // A closed record gives a null key, so the cleanup for new rows is skipped.
        const QVariant codigo = r.isActive() ? r.fieldByName(m_o.constantes.chave).value() : QVariant();
        r.cancel();
        r.cancelUpdates();
        m_novo = false;
        // Only an abandoned new row that has a key runs the module's cleanup, in its own
        // transaction, and gives its key back to the sequence.
        if (inserindo && !codigo.isNull()) {
            if (m_o.cancelaNovo) {
                TransactionScope escopo(r.connection());
                m_o.cancelaNovo(codigo);
                escopo.commit();
            }
            AtualizaSequencia(m_o.constantes.tabela, m_o.constantes.chave, codigo.toLongLong());
        }
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    });
    // Outside the guard, so the window closes even when cancelling failed.
    if (m_janela)
        m_janela->close();
}

void ControladorCadastro::Excluir(DataSource* lista)
{
    CriarDM();
    // Declared outside the lambda so aposExcluir can use them after it returns.
    QVariant codigo;
    QVariant destino;
    bool excluido = false;
    // The deletion's own failures are logged without their text; the user reads one message.
    const bool concluido = Registrando(
        m_o.constantes, QStringLiteral("Excluir"),
        [&] {
            if (!permite(cpExcluir))
                return;
            if (listaVazia(lista)) {
                ExibeAlerta(kSemExcluir, TAPressioneESC);
                return;
            }
            if (m_o.recusaExcluir && m_o.recusaExcluir(*lista->query()))
                return;
            // Answering no leaves `excluido` false: nothing is deleted and no message follows.
            if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao))
                return;
            Query& l = *lista->query();
            codigo = l.fieldByName(m_o.constantes.chave).value();
            if (!abreRegistro(codigo)) {
                ExibeAlerta(kSemExcluir, TAPressioneESC);
                l.refresh();
                return;
            }
            // Where the list lands: the row above, or the new first row.
            if (l.recNo() > 1 || l.recordCount() > 1) {
                // recNo is 1-based and valueAt is 0-based. For example, on row 3 the target is the
                // key of row 2 (valueAt 1). On row 1 of 5 the target is row 2, which becomes the
                // first row. On the only row there is no target and the list is not positioned.
                const int alvo = l.recNo() > 1 ? l.recNo() - 1 : 2;
                destino = l.valueAt(alvo - 1, l.fieldByName(m_o.constantes.chave).index());
            }
            Query& r = m_o.registro();
            TransactionScope escopo(r.connection());
            if (!m_o.detalhe)
                GravaHistoricoRegistro(r, m_o.constantes.modulo, m_o.constantes.tabela, codigo.toInt(), 0,
                                       taExclusao);
            // The row is removed from the record query opened by abreRegistro, not from the list.
            r.remove();
            r.applyUpdates();
            if (m_o.excluiJunto)
                m_o.excluiJunto(codigo);
            escopo.commit();
            excluido = true;
        },
        ShowError::No);
    if (!concluido) {
        // The pending deletion is undone, then the module's one failure message is shown.
        m_o.registro().cancelUpdates();
        ExibeAlerta(m_o.constantes.falhaExclusao, TAPressioneESC);
        return;
    }
    if (excluido)
        aposExcluir(*lista->query(), codigo, destino);
}

void ControladorCadastro::aposExcluir(Query& lista, const QVariant& codigo, const QVariant& destino)
{
    // The row is gone for good: what fails from here is logged, and the list is read again
    // by the next action that needs it.
    Registrando(
        m_o.constantes, QStringLiteral("Excluir"),
        [&] {
            // Runs first, so the key can go back to the sequence even if reading the list again
            // fails.
            AtualizaSequencia(m_o.constantes.tabela, m_o.constantes.chave, codigo.toLongLong());
            lista.refresh();
            if (!destino.isNull())
                lista.locate(m_o.constantes.chave, destino);
        },
        ShowError::No);
}

int ControladorCadastro::escolhe(DataSource* lista)
{
    std::unique_ptr<TFPesquisaPadrao> janela(m_o.pesquisa());
    janela->ListaChamada = lista;
    janela->CampoCodigo = m_o.constantes.chave;
    janela->Modulo = m_o.constantes.modulo;
    janela->exec();
    // The chosen code is read before the window is destroyed.
    const int codigo = janela->codigo;
    janela.reset();
    LiberaMemoria();
    return codigo;
}

void ControladorCadastro::Pesquisa(DataSource* lista)
{
    CriarDM();
    Registrando(m_o.constantes, QStringLiteral("Pesquisa"), [&] {
        if (!m_o.pesquisa || !PermissaoFuncionario(m_o.constantes.modulo, cpPesquisar))
            return;
        // The chosen code becomes the list's current row; 0 is passed on when nothing was chosen.
        PesquisaPadrao(m_o.constantes.chave, escolhe(lista), lista);
    });
}

void ControladorCadastro::Pesquisa(TDBLookupComboBoxC* lookup)
{
    CriarDM();
    Registrando(m_o.constantes, QStringLiteral("Pesquisa"), [&] {
        if (!m_o.pesquisa || !PermissaoFuncionario(m_o.constantes.modulo, cpPesquisar))
            return;
        // A read-only field is left alone, and the search window does not open.
        if (const Field* campo = lookup->field(); campo && campo->isReadOnly())
            return;
        PesquisaPadrao(escolhe(nullptr), lookup);
    });
}
