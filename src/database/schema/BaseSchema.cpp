/*
 * Creates the base schema and seed rows in a new company database. createBaseSchema reads the SQL
 * script embedded as a Qt resource, splits it into single statements and runs them all inside one
 * TransactionScope. createDemoCompany wraps three steps in one TransactionScope: finding or
 * inserting a city, finding or inserting a tax regime, and inserting the company. createEmployee
 * runs one insert and opens no transaction of its own. Each insert uses RETURNING, so the new key
 * comes back through Connection::scalar.
 */
#include "database/schema/BaseSchema.h"

#include "platform/data/TransactionScope.h"

#include <QFile>

namespace {
// fn in the caller's transaction, or in one of its own: any failure rolls back and passes on.
template <typename Fn> void inTransaction(Connection& c, Fn&& fn)
{
    // commit is reached only when fn returns normally; an exception skips it, and the scope ends
    // without committing.
    TransactionScope scope(c);
    fn();
    scope.commit();
}

// The key that findSql selects, or the key of the row that insertSql adds when there is none.
int findOrInsert(Connection& c, const QString& findSql, const QVariantMap& findParams,
                 const QString& insertSql, QVariantMap insertParams)
{
    // A result counts as found only when it is valid, so a select that returns no row falls
    // through to the insert.
    const QVariant found = c.scalar(findSql, findParams);
    if (found.isValid())
        return found.toInt();
    // The find parameters are merged into the insert's, and a shared key takes the find value. In
    // demoCity, for example, codigomunicipio joins nomecidade, uf and regiao, so the inserted city
    // carries exactly the code that was searched for.
    insertParams.insert(findParams);
    return c.scalar(insertSql, insertParams).toInt();
}

int demoCity(Connection& c)
{
    return findOrInsert(
        c,
        QStringLiteral("SELECT codcidade FROM cidade WHERE codigomunicipio = :codigomunicipio "
                       "ORDER BY codcidade LIMIT 1"),
        {{QStringLiteral("codigomunicipio"), 3550308}},
        QStringLiteral("INSERT INTO cidade (nomecidade, uf, codigomunicipio, exterior, regiao) "
                       "VALUES (:nomecidade, :uf, :codigomunicipio, false, :regiao) "
                       "RETURNING codcidade"),
        {{QStringLiteral("nomecidade"), QStringLiteral("São Paulo")},
         {QStringLiteral("uf"), QStringLiteral("SP")},
         {QStringLiteral("regiao"), QStringLiteral("Sudeste")}});
}

// The insert parameters are empty because the insert's only parameter, nomeregime, arrives through
// the find map.
int demoRegime(Connection& c)
{
    return findOrInsert(
        c,
        QStringLiteral("SELECT codregime FROM regimetributario WHERE nomeregime = :nomeregime "
                       "ORDER BY codregime LIMIT 1"),
        {{QStringLiteral("nomeregime"), QStringLiteral("Simples Nacional")}},
        QStringLiteral("INSERT INTO regimetributario (nomeregime, aliquota) "
                       "VALUES (:nomeregime, 0) RETURNING codregime"),
        {});
}

// One statement per item. The script ends every statement with ";" at the end of a line and
// has no ";" elsewhere, so a line-wise split is exact. Statements are run one by one because
// the driver reports only the first statement of a multi-statement text.
QStringList statementsOf(const QString& script)
{
    QStringList statements;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Blank and comment-only lines are dropped before joining. A "--" comment that follows
        // code on the same line stays inside the statement.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        // The untrimmed line is kept, so indentation inside a statement is preserved.
        current += line + QLatin1Char('\n');
        // For example, the lines "CREATE TABLE a (" and "  x int);" become the single item "CREATE
        // TABLE a (\n  x int);".
        if (trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    // Text after the last ";" still becomes a final statement instead of being lost.
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}
} // namespace

QString baseSchemaSql()
{
    QFile file(QStringLiteral(":/database/schema/base_schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("O script do esquema base não está no programa."));
    return QString::fromUtf8(file.readAll());
}

void createBaseSchema(Connection& connection)
{
    // The script is read and split before the transaction starts, so a missing resource fails
    // before any transaction is opened.
    const QStringList statements = statementsOf(baseSchemaSql());
    inTransaction(connection, [&] {
        for (const QString& statement : statements)
            connection.exec(statement);
    });
}

int createEmployee(Connection& connection, const QString& nome, const QString& usuario, const QString& senha,
                   bool administrador)
{
    // Runs inside whatever transaction the caller has open, if any.
    return connection
        .scalar(QStringLiteral("INSERT INTO funcionario (nome, usuario, senha, administrador) "
                               "VALUES (:nome, :usuario, :senha, :administrador) RETURNING codfuncionario"),
                {{QStringLiteral("nome"), nome},
                 {QStringLiteral("usuario"), usuario},
                 {QStringLiteral("senha"), senha},
                 {QStringLiteral("administrador"), administrador}})
        .toInt();
}

int createDemoCompany(Connection& connection)
{
    int codemitente = 0;
    // City, regime and company share one transaction: if the company insert fails, a city or
    // regime inserted just before it is not committed either.
    inTransaction(connection, [&] {
        QVariantMap row{
            {QStringLiteral("codcidade"), demoCity(connection)},
            {QStringLiteral("codregime"), demoRegime(connection)},
            {QStringLiteral("razaosocial"),
             QStringLiteral("Quorvane Demonstração Comércio de Alimentos Ltda")},
            {QStringLiteral("nomefantasia"), QStringLiteral("Quorvane Demonstração")},
            {QStringLiteral("responsavel"), QStringLiteral("Administrador")},
            {QStringLiteral("cep"), QStringLiteral("01310-100")},
            {QStringLiteral("logradouro"), QStringLiteral("Avenida Paulista")},
            {QStringLiteral("numero"), QStringLiteral("1000")},
            {QStringLiteral("bairro"), QStringLiteral("Bela Vista")},
            {QStringLiteral("telefone"), QStringLiteral("(11)3000-0000")},
            {QStringLiteral("cnpjcpf"), QStringLiteral("11.222.333/0001-81")},
            {QStringLiteral("inscricaoestadualrg"), QStringLiteral("ISENTO")},
            {QStringLiteral("email"), QStringLiteral("contato@quorvane.example")},
        };
        codemitente =
            connection
                .scalar(
                    QStringLiteral("INSERT INTO emitente (codcidade, codregime, razaosocial, nomefantasia, "
                                   "responsavel, cep, logradouro, numero, bairro, telefone, cnpjcpf, "
                                   "inscricaoestadualrg, email) VALUES (:codcidade, :codregime, "
                                   ":razaosocial, :nomefantasia, :responsavel, :cep, :logradouro, :numero, "
                                   ":bairro, :telefone, :cnpjcpf, :inscricaoestadualrg, :email) "
                                   "RETURNING codemitente"),
                    row)
                .toInt();
    });
    return codemitente;
}
