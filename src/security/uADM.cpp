/*
 * Lets an administrator release one operation, by card or by password, as the configuration row's
 * flag chooses on each call. The password method uses a window stored through RegistraJanelaADM in
 * a static that outlives every caller; when none is stored, the attempt is logged and handled as a
 * cancel. On success both methods put the approving employee in DM1().CodFuncionarioLiberacao.
 * Both record the attempt with GravaOperacaoAdm, but the card method does so only once the card
 * text has passed its prefix check.
 */
#include "security/uADM.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "database/ModulosDados.h"
#include "platform/data/Query.h"

namespace {
const QString kCartaoInvalido = QStringLiteral("Cartão Inválido!");

// A function-local static, built on first use, so registering works whatever the start-up order of
// the units.
JanelaADM& janelaRegistrada()
{
    static JanelaADM janela;
    return janela;
}

// A card reader may send blanks and control characters around the code.
QString semControles(const QString& texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Trims code points up to 0x20 from both ends only: two blanks, 15, then CR and LF become 15,
    // and inner characters stay.
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

Query& configuracao()
{
    Query& q = DMConexao().QConfiguracao();
    // Opened only when closed, so an active dataset keeps the row it already holds.
    if (!q.isActive())
        q.open();
    return q;
}

bool porCartao(const QString& operacao, const QString& formulario)
{
    QString texto;
    const bool confirmado =
        ObterCampo(QStringLiteral("Liberação ADM"),
                   QStringLiteral("Informe o Cartão Para Liberar a Operação"), tcSenha, 0, 0, texto);
    texto = semControles(texto);
    const QString prefixo = configuracao().fieldByName(QStringLiteral("pdvprefixocartao")).asString();
    // A card rejected here is not recorded in operacaoadm. An empty configured prefix rejects
    // every card.
    if (!confirmado || texto.isEmpty() || !CartaoTemPrefixo(texto, prefixo)) {
        ExibeAlerta(kCartaoInvalido, TAPressioneESC);
        return false;
    }
    const int administrador = AdministradorDoCartao(texto, prefixo);
    if (administrador > 0)
        DM1().CodFuncionarioLiberacao = administrador;
    else
        ExibeAlerta(kCartaoInvalido, TAPressioneESC);
    // A refused card is recorded as released by nobody, never by the last administrator.
    GravaOperacaoAdm(formulario, operacao, administrador);
    return administrador > 0;
}

bool porSenha(const QString& operacao, const QString& formulario)
{
    TDM1& dm1 = DM1();
    // Cleared first, so a failed attempt records 0 and never leaves an earlier release for the
    // caller to see.
    dm1.CodFuncionarioLiberacao = 0;
    RespostaADM resposta;
    if (const JanelaADM& janela = janelaRegistrada())
        resposta = janela();
    else
        GravaLogErro(QStringLiteral("uADM"), QString(), false,
                     QStringLiteral("A janela de liberação do administrador não está disponível."),
                     QStringLiteral("SolicitarLiberacaoADM"));
    // Cancelling asks for nobody with an empty password, which nobody has.
    const int administrador = resposta.confirmado
                                  ? AdministradorDaSenha(resposta.codfuncionario, resposta.senha)
                                  : AdministradorDaSenha(0, QString());
    if (administrador > 0)
        dm1.CodFuncionarioLiberacao = administrador;
    else
        ExibeAlerta(QStringLiteral("Senha Incorreta!"), TAPressioneESC);
    GravaOperacaoAdm(formulario, operacao, dm1.CodFuncionarioLiberacao);
    return administrador > 0;
}
} // namespace

void RegistraJanelaADM(JanelaADM janela)
{
    janelaRegistrada() = std::move(janela);
}

int AdministradorDaSenha(int codfuncionario, const QString& senha)
{
    Query& q = DMUteis().QListaUsuario();
    q.close();
    q.setParam(QStringLiteral("SENHA"), senha);
    q.setParam(QStringLiteral("CODFUNCIONARIO"), codfuncionario);
    q.open();
    // No row for this code and password, or a row whose administrador is false, gives 0.
    if (q.isEmpty() || !q.fieldByName(QStringLiteral("administrador")).asBoolean())
        return 0;
    return q.fieldByName(QStringLiteral("CODFUNCIONARIO")).asInteger();
}

bool CartaoTemPrefixo(const QString& texto, const QString& prefixo)
{
    // contains, not startsWith: the prefix may stand anywhere in the text.
    return !prefixo.isEmpty() && texto.contains(prefixo, Qt::CaseInsensitive);
}

int AdministradorDoCartao(const QString& texto, const QString& prefixo)
{
    if (!CartaoTemPrefixo(texto, prefixo))
        return 0;
    QString codigo = texto;
    // Every occurrence goes, in any letter case: prefix AD and text ad0042 leave 0042, which is
    // read as 42.
    codigo.remove(prefixo, Qt::CaseInsensitive);
    bool numero = false;
    const int codfuncionario = codigo.toInt(&numero);
    // Text that is not an integer, or a code of 0 or less, is refused without reading the
    // database.
    if (!numero || codfuncionario <= 0)
        return 0;
    int administrador = 0;
    // ShowError::No asks runGuarded not to show the error; administrador stays 0 unless the row
    // was read and marked administrador.
    runGuarded(
        QStringLiteral("uADM"), QStringLiteral("SolicitarLiberacaoADM"),
        [&] {
            Query& q = DMUteis().QFuncionarioCartao();
            q.close();
            q.setParam(QStringLiteral("codfuncionario"), codfuncionario);
            q.open();
            if (!q.isEmpty() && q.fieldByName(QStringLiteral("administrador")).asBoolean())
                administrador = q.fieldByName(QStringLiteral("codfuncionario")).asInteger();
        },
        ShowError::No, QStringLiteral("funcionario"));
    return administrador;
}

bool SolicitarLiberacaoADM(const QString& operacao, const QString& formulario)
{
    if (configuracao().fieldByName(QStringLiteral("retaguardausacartaosenhaadm")).asBoolean())
        return porCartao(operacao, formulario);
    return porSenha(operacao, formulario);
}
