#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class DataSource;
class Query;
class TDBLookupComboBoxC;
class TFCadastroPadrao;
class TFPesquisaPadrao;

// What every module passes to the shared steps: its name (permissions, history, error log),
// its table and its key field (whose sequence is tabela_chave_seq).
struct ConstantesModulo
{
    QString modulo;
    QString tabela;
    QString chave;
};

// The order of events of a module's register operations, shared by the modules: permission,
// loading the record, the register window, checks, history and save in one transaction, the
// list refreshed and positioned. A module gives its record query and its register window.
class ControladorCadastro
{
public:
    using CriaJanela = std::function<TFCadastroPadrao*()>;
    // Extra checks before saving (a value unique within a parent); false stops the save.
    using Verificacao = std::function<bool(TFCadastroPadrao& janela)>;

    ControladorCadastro(ConstantesModulo constantes, std::function<Query&()> registro, CriaJanela criaJanela);

    void setVerificacao(Verificacao verificacao) { m_verificacao = std::move(verificacao); }
    // The module's search window, for the two forms of Pesquisa.
    void setCriaPesquisa(std::function<TFPesquisaPadrao*()> cria) { m_criaPesquisa = std::move(cria); }

    // "Novo": a new row (its key drawn from the sequence) in the register window over `lista`.
    void Novo(DataSource* lista);
    // "Alterar": the list's current row in the register window. A list without rows, or a row
    // that is gone meanwhile, says "Não Existe Informação A Ser Alterada!" (and reads the list again).
    void Alterar(DataSource* lista);
    // "Excluir": after the question, the row and its history entry go in one transaction; the
    // sequence gives the key back when nobody drew after it; the list moves to the row above.
    void Excluir(DataSource* lista);
    // The register window's "Confirmar" (fechar) or a navigation button (not fechar).
    bool Gravar(bool fecharAposGravar);
    // The register window's "Cancelar".
    void Cancelar();
    // "Pesquisar" of a list: the city chosen in the search window becomes the list's current row.
    void Pesquisa(DataSource* lista);
    // The search button beside a lookup: the row chosen is written to the lookup's field.
    // Does nothing for a lookup whose field is read-only.
    void Pesquisa(TDBLookupComboBoxC* lookup);

    const ConstantesModulo& constantes() const { return m_c; }
    TFCadastroPadrao* janela() const { return m_janela; }

private:
    void ChamaCadastro(DataSource* lista);
    // Opens the record of `codigo`; false when it is no longer there.
    bool abreRegistro(const QVariant& codigo);
    // Shows the search window; answers the code chosen, 0 for none.
    int escolhe(DataSource* lista);
    void registraErro(const QString& funcao, const std::exception& e) const;

    ConstantesModulo m_c;
    std::function<Query&()> m_registro;
    CriaJanela m_criaJanela;
    Verificacao m_verificacao;
    std::function<TFPesquisaPadrao*()> m_criaPesquisa;
    QPointer<TFCadastroPadrao> m_janela;
    bool m_novo = false; // the record is a new row, saved or not yet
};
