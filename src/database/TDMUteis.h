#pragma once

#include <QObject>
#include <QString>
#include <memory>

class Connection;
class Query;

// Small queries of the administrator authorisation and the operation record, on DBPostgres.
class TDMUteis : public QObject
{
    Q_OBJECT

public:
    explicit TDMUteis(QObject* parent = nullptr);
    ~TDMUteis() override;

    // Created before TDMConexao: its queries exist once DBPostgres is handed over.
    void LigaConexao(Connection& dbPostgres);

    Query& QListaUsuario() const;      // by :CODFUNCIONARIO and :SENHA
    Query& QFuncionarioCartao() const; // by :codfuncionario
    Query& qInsereOperacoes() const;   // insert into operacaoadm

private:
    std::unique_ptr<Query> m_listaUsuario;
    std::unique_ptr<Query> m_funcionarioCartao;
    std::unique_ptr<Query> m_insereOperacoes;
};

TDMUteis& DMUteis();

// Records an operation released by an administrator (codusuario 0: nobody released it).
// Throws DbError.
void GravaOperacaoAdm(const QString& formulario, const QString& operacao, int codusuario);
