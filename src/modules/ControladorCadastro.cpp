/*
 * Runs the shared register steps for a module, named by its ConstantesModulo and working on the
 * record query that m_registro returns. Novo and Alterar check the permission, open or append the
 * record, then show the register window through ChamaCadastro. While that window is open, Gravar
 * and Cancelar reach it through m_janela. m_novo carries "this is a new row" from Novo to Gravar
 * and Cancelar. Excluir writes the history entry and the removal in one transaction and
 * repositions the list. Failures go to GravaLogErro under a name from NomeFuncao.
 */
#include "modules/ControladorCadastro.h"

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
#include "shell/base/uFuncoesUteis.h"

#include <memory>

namespace {
const QString kSemAlterar = QStringLiteral("Não Existe Informação A Ser Alterada!");
const QString kSemExcluir = QStringLiteral("Não Existe Informação A Ser Excluída!");

// A null list, a list without a query, a closed query or an empty one all count as empty, so
// callers alert before dereferencing lista->query().
bool listaVazia(DataSource* lista)
{
    return !lista || !lista->query() || !lista->query()->isActive() || lista->query()->isEmpty();
}
} // namespace

// With nomeNasFuncoes "Cidade", "Novo" gives "CidadeNovo" because it is a register step, while
// "ChamaHistorico" gives "ChamaHistoricoCidade"; an empty nomeNasFuncoes leaves the operation as
// it is.
QString NomeFuncao(const ConstantesModulo& c, const QString& operacao)
{
    if (c.nomeNasFuncoes.isEmpty())
        return operacao;
    static const QStringList passosDoCadastro = {QStringLiteral("Novo"), QStringLiteral("Alterar"),
                                                 QStringLiteral("Excluir"), QStringLiteral("Gravar"),
                                                 QStringLiteral("Cancelar")};
    return passosDoCadastro.contains(operacao) ? c.nomeNasFuncoes + operacao : operacao + c.nomeNasFuncoes;
}

// Only std::exception is caught and logged; any other throw leaves the call.
void Registrando(const ConstantesModulo& c, const QString& funcao, const std::function<void()>& trabalho)
{
    try {
        trabalho();
    } catch (const std::exception& e) {
        GravaLogErro(c.modulo, c.tabela, true, QString::fromUtf8(e.what()), NomeFuncao(c, funcao));
    }
}

void ChamaHistoricoModulo(const ConstantesModulo& c, DataSource* lista, Query& historico,
                          const QString& janela, const QString& titulo)
{
    Registrando(c, QStringLiteral("ChamaHistorico"), [&] {
        TFHistoricoPadrao historicoJanela;
        historicoJanela.setWindowTitle(titulo);
        historicoJanela.setObjectName(janela);
        historicoJanela.modulo = c.modulo;
        // Without a current row, CodigoSelecionado keeps the window's own value.
        if (lista && lista->query() && !lista->query()->isEmpty())
            historicoJanela.CodigoSelecionado = lista->query()->fieldByName(c.chave).asInteger();
        historicoJanela.dsHistoricoRegistro->setQuery(&historico);
        ChamaHistorico(historicoJanela);
    });
}

ControladorCadastro::ControladorCadastro(ConstantesModulo constantes, std::function<Query&()> registro,
                                         CriaJanela criaJanela)
    : m_c(std::move(constantes)), m_registro(std::move(registro)), m_criaJanela(std::move(criaJanela))
{}

void ControladorCadastro::registraErro(const QString& funcao, const std::exception& e) const
{
    GravaLogErro(m_c.modulo, m_c.tabela, true, QString::fromUtf8(e.what()), NomeFuncao(m_c, funcao));
}

// The query is closed before the parameter changes so that open reads the row again. An empty
// result means the key is gone.
bool ControladorCadastro::abreRegistro(const QVariant& codigo)
{
    Query& r = m_registro();
    r.close();
    r.setParam(m_c.chave, codigo);
    r.open();
    return !r.isEmpty();
}

void ControladorCadastro::Novo(DataSource* lista, const Preenche& preenche)
{
    try {
        if (!PermissaoFuncionario(m_c.modulo, cpNovo))
            return;
        // Key 0 opens an empty record, so the append below makes the only row.
        abreRegistro(0);
        m_registro().append();
        if (preenche)
            preenche(m_registro());
        // Set before the window opens because Gravar and Cancelar, called from inside it, read
        // m_novo.
        m_novo = true;
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Novo"), e);
    }
}

void ControladorCadastro::Alterar(DataSource* lista)
{
    try {
        if (!PermissaoFuncionario(m_c.modulo, cpAlterar))
            return;
        if (listaVazia(lista)) {
            ExibeAlerta(kSemAlterar, TAPressioneESC);
            return;
        }
        if (!abreRegistro(lista->query()->fieldByName(m_c.chave).value())) {
            // Deleted by someone else since the list was read.
            ExibeAlerta(kSemAlterar, TAPressioneESC);
            lista->query()->refresh();
            return;
        }
        m_registro().edit();
        m_novo = false;
        ChamaCadastro(lista);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Alterar"), e);
    }
}

void ControladorCadastro::ChamaCadastro(DataSource* lista)
{
    Registrando(m_c, QStringLiteral("ChamaCadastro"), [&] {
        // m_janela is set before exec so that Gravar and Cancelar, which run during exec, find the
        // window. It is a QPointer, so it turns null once reset destroys the window.
        std::unique_ptr<RegisterDialog> janela(m_criaJanela());
        m_janela = janela.get();
        janela->ListaChamada = lista;
        DesabilitaCamposTabela(m_c.modulo, m_registro());
        janela->exec();
        janela.reset();
        LiberaMemoria();
    });
}

bool ControladorCadastro::Gravar(AposGravar depois)
{
    Query& r = m_registro();
    // Pushes the values still in the controls into the row before the checks read it.
    if (r.isActive())
        r.updateRecord();
    // With no open window there is nothing to check against, so nothing is saved.
    if (!m_janela || !VerificaCamposObrigatorios(m_janela) ||
        !VerificaRegistroExistente(m_c.tabela, m_c.chave, m_c.campoPai, m_janela) ||
        (m_verificacao && !m_verificacao(*m_janela)))
        return false;
    // Both values are read before applyUpdates, which may leave the query out of Insert state.
    const bool inserindo = r.state() == Query::State::Insert || m_novo;
    const QVariant codigo = r.fieldByName(m_c.chave).value();
    try {
        if (m_antesDeGravar)
            m_antesDeGravar(r);
        // The entry and the row are written together, or neither.
        TransactionScope escopo(r.connection());
        GravaHistoricoRegistro(r, m_c.modulo, m_c.tabela, codigo.toInt(), 0,
                               inserindo ? taInsercao : taAlteracao);
        r.applyUpdates();
        escopo.commit();
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Gravar"), e);
        // The user's values stay, pending, ready for another try.
        if (r.isActive() && r.state() == Query::State::Browse && !r.isEmpty())
            r.edit();
        return false;
    }
    // Cleared only after the commit, so a failed save retried later still counts as an insertion.
    m_novo = false;
    // Kept apart from the save so that a failure to close, alert or refresh is logged but still
    // returns true: the row is already committed.
    try {
        if (depois == AposGravar::Fechar)
            m_janela->close();
        if (depois != AposGravar::Navegar)
            ExibeAlerta(QStringLiteral("Operação realizada com sucesso!"), TAPressioneESC);
        // The list is read again and positioned on the saved key, which also covers a row that was
        // just inserted.
        if (DataSource* lista = m_janela ? m_janela->ListaChamada.data() : nullptr; lista && lista->query()) {
            lista->query()->refresh();
            lista->query()->locate(m_c.chave, codigo);
        }
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Gravar"), e);
    }
    return true;
}

void ControladorCadastro::Cancelar()
{
    try {
        Query& r = m_registro();
        // Both are read before cancel, which discards the row and its key.
        const bool inserindo = r.state() == Query::State::Insert || m_novo;
        const QVariant codigo = r.isActive() ? r.fieldByName(m_c.chave).value() : QVariant();
        r.cancel();
        r.cancelUpdates();
        m_novo = false;
        // For a discarded new row, the key that was drawn goes to AtualizaSequencia.
        if (inserindo && !codigo.isNull())
            AtualizaSequencia(m_c.tabela, m_c.chave, codigo.toLongLong());
        ExibeAlerta(QStringLiteral("Operação Cancelada Com Sucesso!"), TAPressioneESC);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Cancelar"), e);
    }
    // Outside the try, so the window closes even when cancelling failed.
    if (m_janela)
        m_janela->close();
}

void ControladorCadastro::Excluir(DataSource* lista)
{
    try {
        if (!PermissaoFuncionario(m_c.modulo, cpExcluir))
            return;
        if (listaVazia(lista)) {
            ExibeAlerta(kSemExcluir, TAPressioneESC);
            return;
        }
        if (!ExibeAlerta(QStringLiteral("Deseja Excluir O Registro Selecionado?"), TASimNao))
            return;
        Query& l = *lista->query();
        const QVariant codigo = l.fieldByName(m_c.chave).value();
        if (!abreRegistro(codigo)) {
            ExibeAlerta(kSemExcluir, TAPressioneESC);
            l.refresh();
            return;
        }
        // Where the list lands: the row above, or the new first row.
        QVariant destino;
        // For recNo 3, alvo is 2 and valueAt reads index 1, the row above. For recNo 1 of 4, alvo
        // is 2, the second row, which becomes the first after the deletion. For a single row,
        // destino stays null and the list is not positioned.
        if (l.recNo() > 1 || l.recordCount() > 1) {
            const int alvo = l.recNo() > 1 ? l.recNo() - 1 : 2;
            destino = l.valueAt(alvo - 1, l.fieldByName(m_c.chave).index());
        }
        Query& r = m_registro();
        {
            TransactionScope escopo(r.connection());
            GravaHistoricoRegistro(r, m_c.modulo, m_c.tabela, codigo.toInt(), 0, taExclusao);
            r.remove();
            r.applyUpdates();
            escopo.commit();
        }
        // Called after the commit with the deleted key.
        AtualizaSequencia(m_c.tabela, m_c.chave, codigo.toLongLong());
        l.refresh();
        if (!destino.isNull())
            l.locate(m_c.chave, destino);
    } catch (const std::exception& e) {
        GravaLogErro(m_c.modulo, m_c.tabela, false, QString::fromUtf8(e.what()),
                     NomeFuncao(m_c, QStringLiteral("Excluir")));
        // Drops the pending removal so the record query does not keep it for a later applyUpdates.
        m_registro().cancelUpdates();
        ExibeAlerta(m_c.falhaExclusao, TAPressioneESC);
    }
}

// The code is read before reset destroys the window.
int ControladorCadastro::escolhe(DataSource* lista)
{
    std::unique_ptr<TFPesquisaPadrao> janela(m_criaPesquisa());
    janela->ListaChamada = lista;
    janela->CampoCodigo = m_c.chave;
    janela->Modulo = m_c.modulo;
    janela->exec();
    const int codigo = janela->codigo;
    janela.reset();
    LiberaMemoria();
    return codigo;
}

void ControladorCadastro::Pesquisa(DataSource* lista)
{
    try {
        // A module without a search window, or a user without the permission, gets nothing.
        if (!m_criaPesquisa || !PermissaoFuncionario(m_c.modulo, cpPesquisar))
            return;
        PesquisaPadrao(m_c.chave, escolhe(lista), lista);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Pesquisa"), e);
    }
}

void ControladorCadastro::Pesquisa(TDBLookupComboBoxC* lookup)
{
    try {
        if (!m_criaPesquisa || !PermissaoFuncionario(m_c.modulo, cpPesquisar))
            return;
        // A read-only field returns before the search window opens.
        if (const Field* campo = lookup->field(); campo && campo->isReadOnly())
            return;
        PesquisaPadrao(escolhe(nullptr), lookup);
    } catch (const std::exception& e) {
        registraErro(QStringLiteral("Pesquisa"), e);
    }
}
