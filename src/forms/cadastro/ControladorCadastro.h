#pragma once

#include "base/GuardedRunner.h"
#include "database/DescricaoModulo.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class DataSource;
class Query;
class RegisterDialog;
class TDBLookupComboBoxC;
class TFPesquisaPadrao;
class QDialog;
class QVariant;

// What every module passes to the shared steps: its name (permissions, history, error log),
// its table and its key field (whose sequence is tabela_chave_seq).
struct ConstantesModulo
{
    QString modulo = {};
    QString tabela = {};
    QString chave = {};
    // The parent's field of a detail row (a sort order's column): unique values are unique
    // within the parent.
    QString campoPai = {};
    // The module's name in its operations' names in the error log, when they carry it (see
    // NomeFuncao); empty: the bare names ("Novo", "ChamaCadastro").
    QString nomeNasFuncoes = {};
    QString falhaExclusao = QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!");
    // The table the error log names for an operation ("Cancelar"), when it is not `tabela`.
    QHash<QString, QString> tabelaNoLog = {};
};

// The constants of the module that `d` describes (its name in rights and the log, its table and
// key), with the `extras` a controller adds.
ConstantesModulo DoModulo(const DescricaoModulo& d, ConstantesModulo extras = {});

// The name an operation of the module logs its errors under: the module's name before the
// register steps ("OrdenacaoNovo", "OrdenacaoGravar"), after the others ("CriarDMOrdenacao",
// "ChamaCadastroOrdenacao", "ChamaListaCampos_Ordenacao").
QString NomeFuncao(const ConstantesModulo& c, const QString& operacao);

// Runs a module's operation: an error is logged under the module, its table and the
// operation's name, and shown unless `mostra` is No. True when it ran to its end.
bool Registrando(const ConstantesModulo& c, const QString& funcao, const std::function<void()>& trabalho,
                 ShowError mostra = ShowError::Yes);

// The history window of the list's current row, on the module's history query; `janela` names
// it ("FHistoricoCidade") and `titulo` is its caption. No permission is asked.
void ChamaHistoricoModulo(const ConstantesModulo& c, DataSource* lista, Query& historico,
                          const QString& janela, const QString& titulo);

// What the register window does after a save.
enum class AposGravar {
    Fechar,     // "Confirmar": closes, then "Operação realizada com sucesso!"
    Navegar,    // a navigation button saved first: no message, the window moves on
    Permanecer, // "Operação realizada com sucesso!" and the window stays, the record saved
};

// What a module gives the shared register steps.
struct OpcoesCadastro
{
    // Extra checks before saving (a value unique within a parent); false stops the save.
    using Verificacao = std::function<bool(RegisterDialog& janela)>;
    using Preenche = std::function<void(Query& registro)>;
    // Looks at the list's current row before "Alterar" or "Excluir" goes on; true refuses it
    // (the hook has told the user why).
    using Recusa = std::function<bool(Query& lista)>;
    // Runs with the record's key inside the transaction of a save or a deletion.
    using Junto = std::function<void(const QVariant& codigo)>;

    ConstantesModulo constantes;
    // Makes the module's data module, before every operation that reads it (logged as "CriarDM";
    // the operation goes on after a failure, as it did when each module made it first).
    std::function<void()> dados = {};
    // The record query the register window edits.
    std::function<Query&()> registro;
    std::function<RegisterDialog*()> janela;
    // The module's list window, for ChamaLista.
    std::function<QDialog*()> lista = {};
    // The module's search window, for the two forms of Pesquisa; none: Pesquisa does nothing.
    std::function<TFPesquisaPadrao*()> pesquisa = {};
    Verificacao verificacao = {};
    // Values the record takes from elsewhere, set after the checks, before it is written.
    Preenche antesDeGravar = {};
    Recusa recusaAlterar = {}, recusaExcluir = {};
    // Written with the record (a pending detail row) or deleted with it (its detail rows).
    Junto gravaJunto = {}, excluiJunto = {};
    // A new record abandoned: what was written for it meanwhile goes, before its key is given back.
    Junto cancelaNovo = {};
    // A detail kept by its parent's module: no rights asked, no history written.
    bool detalhe = false;
};

// The order of events of a module's register operations, shared by the modules: permission,
// loading the record, the register window, checks, history and save in one transaction, the
// list refreshed and positioned.
class ControladorCadastro
{
public:
    using Preenche = OpcoesCadastro::Preenche;

    explicit ControladorCadastro(OpcoesCadastro opcoes);

    // The module's data module made, its failure logged and shown.
    void CriarDM() const;
    // The module's list window, when the employee may see it ("Lista" permission).
    void ChamaLista();
    // "Novo": a new row (its key drawn from the sequence) in the register window over `lista`;
    // `preenche` sets the values the row starts with (its parent).
    void Novo(DataSource* lista, const Preenche& preenche = {});
    // "Alterar": the list's current row in the register window. A list without rows, or a row
    // that is gone meanwhile, says "Não Existe Informação A Ser Alterada!" (and reads the list again).
    // `prepara` runs on the record once it is being edited.
    void Alterar(DataSource* lista, const Preenche& prepara = {});
    // "Excluir": after the question, the row and its history entry go in one transaction; the
    // sequence gives the key back when nobody drew after it; the list moves to the row above.
    void Excluir(DataSource* lista);
    // The register window's "Confirmar" or a navigation button.
    bool Gravar(AposGravar depois);
    // The register window's "Cancelar".
    void Cancelar();
    // "Pesquisar" of a list: the city chosen in the search window becomes the list's current row.
    void Pesquisa(DataSource* lista);
    // The search button beside a lookup: the row chosen is written to the lookup's field.
    // Does nothing for a lookup whose field is read-only.
    void Pesquisa(TDBLookupComboBoxC* lookup);

    const ConstantesModulo& constantes() const { return m_o.constantes; }
    Query& registro() const { return m_o.registro(); }
    RegisterDialog* janela() const { return m_janela; }

private:
    // The employee's right to the operation; a detail asks none.
    bool permite(int operacao) const;
    void ChamaCadastro(DataSource* lista);
    // Opens the record of `codigo`; false when it is no longer there.
    bool abreRegistro(const QVariant& codigo);
    // Shows the search window; answers the code chosen, 0 for none.
    int escolhe(DataSource* lista);
    // After a deletion that committed: the key given back, the list read again and positioned.
    void aposExcluir(Query& lista, const QVariant& codigo, const QVariant& destino);

    OpcoesCadastro m_o;
    QPointer<RegisterDialog> m_janela;
    bool m_novo = false; // the record is a new row, saved or not yet
};
