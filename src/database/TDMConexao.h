#pragma once

#include "platform/data/Connection.h"

#include <QObject>
#include <memory>
#include <vector>

class DataSource;
class Query;

// The one connection to the company database, DBPostgres, and the queries every part of the
// program shares: the company record, the logged-in employee, the settings, the form
// settings, permissions, change history and sort-order fields.
class TDMConexao : public QObject
{
    Q_OBJECT

public:
    // The application name the server shows for DBPostgres's sessions.
    static constexpr const char* NomeAplicacao = "QuorvaneRetaguarda";

    explicit TDMConexao(QObject* parent = nullptr);
    ~TDMConexao() override;

    Connection& DBPostgres() { return m_dbPostgres; }

    Query& TabEmitente() const { return *m_tabEmitente; }
    DataSource& DSTabEmitente() const { return *m_dsTabEmitente; }
    Query& QFuncionarioLogado() const { return *m_funcionarioLogado; }
    Query& QConfiguracaoFormulario() const { return *m_configuracaoFormulario; }
    Query& QListasFormulario() const { return *m_listasFormulario; }
    Query& TabPermissaoFuncionario() const { return *m_permissao; }
    Query& TabPermissaoFuncionarioLista() const { return *m_permissaoLista; }
    Query& TabPermissaoFuncionarioCadastro1() const { return *m_permissaoCadastro1; }
    Query& QInsereHistoricoRegistro() const { return *m_insereHistorico; }
    Query& QExecutaComando() const { return *m_executaComando; }
    Query& QCamposOrdenacao() const { return *m_camposOrdenacao; }
    Query& QConfiguracao() const { return *m_configuracao; }
    Query& QConfiguracaoNFCe() const { return *m_configuracaoNFCe; }
    Query& QDadosPAF() const { return *m_dadosPAF; }

private:
    Query* cria(const char* nome, const QString& sql, bool cached = false);

    Connection m_dbPostgres;
    std::vector<std::unique_ptr<Query>> m_queries; // gone before the connection
    Query* m_tabEmitente;
    Query* m_funcionarioLogado;
    Query* m_configuracaoFormulario;
    Query* m_listasFormulario;
    Query* m_permissao;
    Query* m_permissaoLista;
    Query* m_permissaoCadastro1;
    Query* m_insereHistorico;
    Query* m_executaComando;
    Query* m_camposOrdenacao;
    Query* m_configuracao;
    Query* m_configuracaoNFCe;
    Query* m_dadosPAF;
    std::unique_ptr<DataSource> m_dsTabEmitente;
};

TDMConexao& DMConexao();

// Runs an insert or other statement held by a query (such as QInsereHistoricoRegistro) with
// its bound parameter values. Throws DbError.
void ExecutaComando(Query& comando);
