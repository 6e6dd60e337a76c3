/*
 * Connects to the server, builds the login's company list, then points DBPostgres at the chosen
 * company and prepares it. ConectarBanco opens DBPostgres with the server settings from
 * arquivo.ini and lists the databases through it. For each database it opens DBLogin there to read
 * the company name, then closes it again; a failure on one database drops only that database.
 * SelecionaBanco sets the database name, and AtivarDB updates the database, reopens the shared
 * tables and calls the ChamaEmitente hook stored by RegistraChamaEmitente.
 */
#include "database/cFuncoesConexaoBanco.h"

#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "database/TDMAtualizacao.h"
#include "platform/data/Query.h"

#include <QSqlQuery>

namespace {
const QString kModulo = QStringLiteral("ConexaoBanco");

// The hook is a function-local static, so it exists from first use whatever the static
// initialisation order; an empty function means no hook is registered.
std::function<void()>& chamaEmitenteRegistrado()
{
    static std::function<void()> chama;
    return chama;
}

// The company name of one database, read through DBLogin. Throws on any failure.
QString nomeEmpresa(TDMListaBancos& lista, ConnectionSettings servidor, const QString& banco)
{
    // servidor is a copy, so the database name changes only the settings used for this one look.
    servidor.database = banco;
    Connection& dbLogin = lista.DBLogin();
    dbLogin.setSettings(servidor);
    dbLogin.open();
    Query& emitente = lista.QEmitenteLogin();
    emitente.close();
    emitente.open();
    // An empty table or a codemitente of 0 or less both list the database under the placeholder
    // name, so a database without a company is still offered.
    const bool semEmitente =
        emitente.isEmpty() || emitente.fieldByName(QStringLiteral("codemitente")).asInteger() <= 0;
    const QString nome = semEmitente ? QStringLiteral("CADASTRAR EMITENTE")
                                     : emitente.fieldByName(QStringLiteral("razaosocial")).asString();
    emitente.close();
    return nome;
}

void ChamaEmitente()
{
    // An empty std::function tests false, so the log below is written only when nothing was
    // registered.
    if (const auto& chama = chamaEmitenteRegistrado()) {
        chama();
        return;
    }
    GravaLogErro(kModulo, QStringLiteral("emitente"), false,
                 QStringLiteral("O banco de dados não tem emitente cadastrado e o cadastro do emitente "
                                "não está disponível."),
                 QStringLiteral("AtivarDB"));
}
} // namespace

QStringList ListaBancosServidor(Connection& servidor)
{
    // These are filtered by name as well, because the SQL drops only templates and postgres is not
    // a template; the comparison ignores letter case.
    static const QStringList sistema{QStringLiteral("postgres"), QStringLiteral("template0"),
                                     QStringLiteral("template1")};
    QSqlQuery q = servidor.query(
        QStringLiteral("select datname from pg_database where not datistemplate order by datname"));
    QStringList bancos;
    while (q.next()) {
        const QString nome = q.value(0).toString();
        if (!nome.isEmpty() && !sistema.contains(nome, Qt::CaseInsensitive))
            bancos.append(nome);
    }
    return bancos;
}

bool ConectarBanco()
{
    TDMListaBancos& lista = DMListaBancos();
    try {
        const ArquivoIni ini(PastaModulosDados());
        const ConnectionSettings servidor = ini.conexaoServidor();
        const QString preselecionado = ini.nomeBanco();

        Connection& dbPostgres = DMConexao().DBPostgres();
        // The windows wait on this session: a record held by another program must not freeze them.
        ConnectionSettings principal = servidor;
        principal.boundWaits();
        // Keeps the database DBPostgres already names; every other setting comes from the ini
        // file's server settings.
        principal.database = dbPostgres.settings().database; // chosen later, by the login
        dbPostgres.setSettings(principal);
        dbPostgres.open();

        const QStringList bancos = ListaBancosServidor(dbPostgres);
        lista.QListaEmpresas().limpa();
        QList<EmpresaBanco> empresas;
        for (const QString& banco : bancos) {
            // A database that refuses us or holds no company table is simply not offered.
            try {
                empresas.append({nomeEmpresa(lista, servidor, banco), banco});
            } catch (const std::exception&) {
                // The query is closed so that a failure halfway through a read leaves no open
                // result for the next database.
                lista.QEmitenteLogin().close();
            }
            // The list lives in memory: no session stays open on someone's company database.
            lista.DBLogin().close();
        }
        lista.QListaEmpresas().setLinhas(empresas);
        lista.QListaEmpresas().setLinhaAtual(lista.QListaEmpresas().linhaDoBanco(preselecionado));
        return true;
    } catch (const ErroConfiguracao& e) {
        // Nothing was sent to the server: say what the installation lacks, not whose name failed.
        GravaLogErro(kModulo, QString(), true, e.mensagem(), QStringLiteral("ConectarBanco"));
        ExibeAlerta(QStringLiteral("Não foi possivel Conectar ao Banco de Dados."), TAPressioneESC);
        return false;
    } catch (const std::exception& e) {
        GravaLogErro(kModulo, QString(), false, QString::fromUtf8(e.what()), QStringLiteral("ConectarBanco"));
        // DBLogin still holds the settings of the last database it was pointed at, if any.
        ExibeAlerta(lista.DBLogin().settings().database, TAPressioneESC);
        ExibeAlerta(QStringLiteral("Não foi possivel Conectar ao Banco de Dados."), TAPressioneESC);
        return false;
    }
}

void SelecionaBanco(const QString& banco)
{
    Connection& dbPostgres = DMConexao().DBPostgres();
    ConnectionSettings s = dbPostgres.settings();
    s.database = banco;
    dbPostgres.setSettings(s);
}

void AbrirTabelasPadrao()
{
    TDMConexao& dm = DMConexao();
    // Each query is closed before it is opened, so it rereads the database now set; a failure
    // stops the loop and leaves the remaining queries unopened.
    for (Query* q : {&dm.QConfiguracao(), &dm.QConfiguracaoNFCe(), &dm.TabEmitente()}) {
        q->close();
        q->open();
    }
}

void AtivarDB()
{
    try {
        TDMConexao& dm = DMConexao();
        // Updates run before the tables open, so the shared queries read the updated structure.
        VerificarAtualizacoes(dm.DBPostgres().settings());
        AbrirTabelasPadrao();
        Query& emitente = dm.TabEmitente();
        // Here the test is < 1. No row, or a codemitente of 0 or below, counts as no company.
        if (emitente.isEmpty() || emitente.fieldByName(QStringLiteral("codemitente")).asInteger() < 1)
            ChamaEmitente();
    } catch (const std::exception& e) {
        GravaLogErro(kModulo, QString(), false, QString::fromUtf8(e.what()), QStringLiteral("AtivarDB"));
    }
}

void RegistraChamaEmitente(std::function<void()> chamaEmitente)
{
    // A later registration replaces an earlier one.
    chamaEmitenteRegistrado() = std::move(chamaEmitente);
}
