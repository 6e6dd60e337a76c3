/*
 * Decides a login. lembrado reads the remembered credentials from the ini file of the data modules
 * folder. confirmar switches database when one is named and runs QFuncionarioLogado with the
 * credentials under runGuarded. Only when that returns a row does it activate the database and
 * close DBLogin.
 */
#include "security/Login.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "platform/data/Query.h"

Login::Lembrado Login::lembrado()
{
    const ArquivoIni ini(PastaModulosDados());
    return {ini.usuario(), ini.senhaUsuario()};
}

QString Login::mensagemRecusado()
{
    return QStringLiteral("Senha ou Usuário incorreto, por favor tente novamente.");
}

bool Login::confirmar(const QString& banco, const QString& usuario, const QString& senha)
{
    // Set only after the query opens, so an error caught by runGuarded leaves it false and counts
    // as a refusal.
    bool conhecido = false;
    runGuarded(
        QStringLiteral("TFLogin"), QStringLiteral("BtnConfirmarClick"),
        [&] {
            if (!banco.isEmpty())
                SelecionaBanco(banco);
            Query& logado = DMConexao().QFuncionarioLogado();
            logado.close();
            logado.setParam(QStringLiteral("usuario"), usuario);
            logado.setParam(QStringLiteral("senha"), senha);
            logado.open();
            // An empty result means the user and password matched no row.
            conhecido = !logado.isEmpty();
            if (!conhecido)
                ExibeAlerta(mensagemRecusado(), TAPressioneESC);
        },
        ShowError::Yes, QStringLiteral("funcionario"));
    if (!conhecido)
        return false;
    // Only a known employee gets the schema update and the company record.
    if (!banco.isEmpty())
        AtivarDB();
    DMListaBancos().DBLogin().close();
    return true;
}
