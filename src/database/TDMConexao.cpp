/*
 * Builds the connection module: the database connection with its application name, and the named
 * queries it owns, all made on that connection by cria. The emitente query is set up for editing,
 * with display labels, read-only joined columns and calculated fields. ExecutaComando runs a
 * command query's text straight on its connection, as one step of a transaction the caller has
 * already opened.
 */
#include "database/TDMConexao.h"

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <optional>

namespace {
// Inner joins: an emitente row whose city or tax regime has no match is not returned.
const QString kEmitente = QStringLiteral(
    "select e.codemitente, e.codcidade, e.razaosocial, e.nomefantasia, e.responsavel, e.cep, "
    "e.logradouro, e.numero, e.complemento, e.bairro, e.telefone, e.fax, e.celular, e.cnpjcpf, "
    "e.inscricaoestadualrg, e.inscricaomunicipal, e.email, e.site, e.cnaeprimario, e.cnaesecundario, "
    "r.nomeregime, c.nomecidade, c.uf, c.codigomunicipio, e.codregime, e.versaosistema, e.versaobanco, "
    "e.versaosintegra, e.versaospedicms, e.versaospedpiscofins, e.versaoquorvanepdv, e.cpfresponsavel, "
    "e.cei, e.farmacia "
    "from emitente e "
    "inner join cidade c on c.codcidade = e.codcidade "
    "inner join regimetributario r on r.codregime = e.codregime");

// Matches user and password columns exactly; the aliases give the columns the names the rest of
// the suite reads.
const QString kFuncionarioLogado = QStringLiteral(
    "select codfuncionario, codcidade, nome as nomefuncionario, cpf, rg, logradouro, numero, bairro, cep, "
    "telefone as telefone01, celular as telefone02, email, datanascimento, usuario, senha, administrador "
    "from funcionario where usuario = :usuario and senha = :senha");

// Ends in a where clause, so each permission query below narrows it further by appending " and
// ...".
const QString kPermissao = QStringLiteral(
    "select codpermissaofuncionario, codfuncionario, modulo, campooperacao, caption, habilitado, tipo "
    "from permissaofuncionario where codfuncionario = :codfuncionario and modulo = :modulo");

void configuraEmitente(Query& q)
{
    // Edits are written to emitente, with rows found by codemitente.
    q.setUpdateTable(QStringLiteral("emitente"));
    q.setKeyFields({QStringLiteral("codemitente")});
    // Column names are ASCII; the labels hold accented text, so they are read as UTF-8.
    const std::pair<const char*, const char*> rotulos[] = {
        {"telefone", "Telefone"},
        {"fax", "Fax"},
        {"celular", "Celular"},
        {"inscricaoestadualrg", "Insc. Est. / RG"},
        {"inscricaomunicipal", "Inscrição Municipal"},
        {"cpfresponsavel", "CPF Responsável"},
        {"cei", "CEI"},
    };
    // Structured binding over the pairs: the first is the column, the second its label.
    for (const auto& [campo, rotulo] : rotulos)
        q.setDisplayLabel(QString::fromLatin1(campo), QString::fromUtf8(rotulo));
    // Read from the city and the tax regime: shown, never written.
    for (const char* campo : {"nomeregime", "nomecidade", "uf", "codigomunicipio"})
        q.setFieldReadOnly(QString::fromLatin1(campo), true);
    // Each of these three fields gives the same value for every row, whatever its content.
    q.addCalculatedField(QStringLiteral("codpais"), Field::Kind::Integer, [](const RowRef&) { return 1058; });
    q.addCalculatedField(QStringLiteral("nomepais"), Field::Kind::String,
                         [](const RowRef&) { return QStringLiteral("BRASIL"); });
    q.addCalculatedField(QStringLiteral("iest"), Field::Kind::String,
                         [](const RowRef&) { return QString(); });
    // The tax regime code of the invoices: 1 for the "Simples" regimes, 3 otherwise.
    q.addCalculatedField(QStringLiteral("regimetrib"), Field::Kind::Integer, [](const RowRef& row) {
        // The search is case sensitive: "Simples Nacional" gives 1, and a regime name lacking
        // "Simples" gives 3.
        return row.value(QStringLiteral("nomeregime")).toString().contains(QStringLiteral("Simples")) ? 1 : 3;
    });
}
} // namespace

// Only applicationName is set here; every other setting keeps ConnectionSettings' defaults.
TDMConexao::TDMConexao(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMConexao"));
    ConnectionSettings s;
    s.applicationName = QString::fromLatin1(NomeAplicacao);
    m_dbPostgres.setSettings(s);

    // Cached, so edits are held until applied, and appended rows take the server's defaults.
    m_tabEmitente = cria("TabEmitente", kEmitente, true);
    configuraEmitente(*m_tabEmitente);
    // The data source shows TabEmitente and must go before it, as the destructor does.
    m_dsTabEmitente = std::make_unique<DataSource>(m_tabEmitente);
    m_dsTabEmitente->setObjectName(QStringLiteral("DSTabEmitente"));

    // Not cached: read-only lookup of the logged-in employee by the two parameters.
    m_funcionarioLogado = cria("QFuncionarioLogado", kFuncionarioLogado);
    // Cached: one row per employee and form, edited and saved back.
    m_configuracaoFormulario = cria(
        "QConfiguracaoFormulario",
        QStringLiteral("select codconfiguracaoformulario, codfuncionario, formulario, codigoultimaordenacao "
                       "from configuracaoformulario "
                       "where codfuncionario = :codfuncionario and formulario = :formulario"),
        true);
    m_listasFormulario = cria(
        "QListasFormulario",
        QStringLiteral("select configuracaoformulariolistas, codconfiguracaoformulario, nomelista, lista, "
                       "tamanhofonte, ordenacao from configuracaoformulariolistas "
                       "where codconfiguracaoformulario = :codconfiguracaoformulario "
                       "and nomelista = :nomelista"),
        true);
    // Narrowest permission query: one operation of one module, general type only.
    m_permissao =
        cria("TabPermissaoFuncionario",
             kPermissao + QStringLiteral(" and campooperacao = :campooperacao and tipo = 'Geral'"), true);
    // All general permissions of the module, with no operation filter.
    m_permissaoLista =
        cria("TabPermissaoFuncionarioLista", kPermissao + QStringLiteral(" and tipo = 'Geral'"), true);
    // Same filter as the list query, on the "Cadastro" type instead.
    m_permissaoCadastro1 =
        cria("TabPermissaoFuncionarioCadastro1", kPermissao + QStringLiteral(" and tipo = 'Cadastro'"), true);
    // Plain insert, not cached, taking every column as a parameter.
    m_insereHistorico =
        cria("QInsereHistoricoRegistro",
             QStringLiteral(
                 "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, "
                 "sequenciaregistro, informacoes, tipoalteracao) values (:codfuncionario, :datahora, "
                 ":modulo, :tabelabanco, :codregistro, :sequenciaregistro, :informacoes, :tipoalteracao)"));
    // Created with no statement text.
    m_executaComando = cria("QExecutaComando", QString());
    m_camposOrdenacao =
        cria("QCamposOrdenacao",
             QStringLiteral("select codordenacaocampo, codordenacao, campo, caption, decrescente, posicao "
                            "from ordenacaocampo where codordenacao = :codordenacao "
                            "order by posicao, codordenacaocampo")); // as the column list shows them
    // One row: the suite's two settings tables side by side.
    m_configuracao =
        cria("QConfiguracao",
             QStringLiteral("select c1.*, c2.* from configuracao c1 cross join configuracao2 c2"));
    // Cached like the other editable settings.
    m_configuracaoNFCe = cria("QConfiguracaoNFCe", QStringLiteral("select * from configuracaonfce"), true);
    m_dadosPAF = cria("QDadosPAF", QStringLiteral("select coddadospaf, versao from dadospaf"), true);
}

TDMConexao::~TDMConexao()
{
    // The data source refers to a query owned by m_queries, so it is freed first.
    m_dsTabEmitente.reset();
    // Freed here in the body, so every query is gone before members destroyed afterwards, among
    // them the connection they were built on.
    m_queries.clear();
}

// Ownership stays in m_queries; the raw pointer returned stays valid until the destructor, since
// moving a unique_ptr never moves the query it owns.
Query* TDMConexao::cria(const char* nome, const QString& sql, bool cached)
{
    auto q = std::make_unique<Query>(m_dbPostgres);
    q->setObjectName(QString::fromLatin1(nome));
    q->setSql(sql);
    // Cached datasets also take the server's defaults (keys from their sequences) on append.
    q->setCachedUpdates(cached);
    // Defaults follow the cached flag, so only editable datasets fetch them.
    q->setDefaultValues(cached);
    m_queries.push_back(std::move(q));
    return m_queries.back().get();
}

void ExecutaComando(Query& comando)
{
    // Closes any open result, so the query holds nothing while its text runs straight on the
    // connection.
    comando.close();
    Connection& c = comando.connection();
    // Inside a caller's transaction the command is one of its steps: a failure undoes the whole,
    // and only the caller's commit makes it last. Alone it commits by itself.
    std::optional<TransactionScope> step;
    if (c.inTransaction())
        step.emplace(c);
    // Runs the query's own text with its bound parameters, bypassing the query's result handling.
    c.exec(comando.sql(), comando.params());
    // Reached only when exec did not throw, so the step commits only after success.
    if (step)
        step->commit();
}
