/*
 * Finds the company database a report reads and makes sure it can be used as it is. Server
 * settings come from the ini files, and --banco overrides [bd] nome. The schema version must equal
 * the last registered update, because updates are never applied here. The company name lookup runs
 * on an already open connection.
 */
#include "BancoRelatorio.h"

#include "ToolError.h"
#include "database/ArquivoIni.h"
#include "database/TDMAtualizacao.h"

ConnectionSettings ConexaoDoRelatorio(const QString& pastaPrograma, const QString& banco)
{
    ConnectionSettings conexao;
    try {
        const ArquivoIni ini(pastaPrograma);
        conexao = ini.conexaoServidor();
        conexao.database = banco.isEmpty() ? ini.nomeBanco() : banco;
    } catch (const ErroConfiguracao& e) {
        // Configuration errors are rethrown as ToolError so that main prints them as one line.
        throw ToolError(e.mensagem());
    }
    if (conexao.database.isEmpty())
        throw ToolError(QStringLiteral("nenhum banco: use --banco NOME ou [bd] nome em arquivo.ini"));
    conexao.applicationName = QStringLiteral("quorvane-relatorio");
    conexao.boundWaits();

    TDMAtualizacao atualizacao(conexao);
    atualizacao.ConectarBancoLocal();
    // Updates are counted from 0, so with 40 registered updates a database must be at version 39.
    // The check is an equality test, so both older and newer databases are refused.
    const int ultima = atualizacao.AtualizacaoBanco1()->ListaAtualizacoes().Count() - 1;
    if (atualizacao.versaoAtual() != ultima)
        throw ToolError(QStringLiteral("o banco %1 está na versão %2 e este programa espera a %3: "
                                       "abra o QuorvaneIntegracao nele para atualizá-lo")
                            .arg(conexao.database)
                            .arg(atualizacao.versaoAtual())
                            .arg(ultima));
    return conexao;
}

QString RazaoSocialEmpresa(Connection& conexao)
{
    // The lowest codemitente wins. With no row, the invalid QVariant converts to an empty string.
    return conexao.scalar(QStringLiteral("select razaosocial from emitente order by codemitente limit 1"))
        .toString();
}
