/*
 * Turns the quorvane-relatorio command line into a PedidoRelatorio. QCommandLineParser collects
 * the options, and a help request returns before any other check. After that the code requires
 * exactly one positive integer code and a non-empty --saida, which is made absolute. --banco is
 * kept as given, and each --filtro is split by a regular expression into field, order and value.
 * Every problem is thrown as a one-line ToolError.
 */
#include "ArgumentosRelatorio.h"

#include "ToolError.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString kSaida = QStringLiteral("saida");
const QString kBanco = QStringLiteral("banco");
const QString kFiltro = QStringLiteral("filtro");

FiltroPedido leFiltro(const QString& filtro)
{
    // The field runs up to the first '=' and may contain no brackets. The optional [N] allows 1 to
    // 9999 with no leading zero, and the value may be empty or hold further '=' or newlines. For
    // example, "vendedor[2]=ANA" gives ("vendedor", 2, "ANA"), "a=b=c" gives ("a", 0, "b=c"), and
    // "x[0]=1" is refused.
    static const QRegularExpression forma(QStringLiteral("^([^=\\[\\]]+)(?:\\[([1-9][0-9]{0,3})\\])?=(.*)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = forma.match(filtro);
    if (!m.hasMatch())
        throw ToolError(QStringLiteral("--filtro espera CAMPO=VALOR ou CAMPO[N]=VALOR: %1").arg(filtro));
    // An absent [N] leaves group 2 empty, which becomes order 0. The regex allows only digits
    // here, so toInt cannot fail.
    return {m.captured(1), m.captured(2).isEmpty() ? 0 : m.captured(2).toInt(), m.captured(3)};
}
} // namespace

PedidoRelatorio LeArgumentosRelatorio(const QStringList& argumentos)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Imprime em PDF um relatório definido no sistema, com os valores padrão dos seus "
                       "filtros. Lê o servidor e o banco de arquivo.ini e defaults.ini, ao lado do programa "
                       "ou nas pastas de configuração."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("CODIGO"),
                                 QStringLiteral("código do relatório (codrelatorio)"));
    parser.addOptions({
        {kSaida, QStringLiteral("arquivo PDF a gravar"), QStringLiteral("arquivo")},
        {kBanco, QStringLiteral("banco de dados da empresa (senão [bd] nome de arquivo.ini)"),
         QStringLiteral("nome")},
        {kFiltro,
         QStringLiteral("valor do filtro sobre CAMPO em vez do seu padrão (datas DD/MM/AAAA); com mais de "
                        "um filtro sobre o campo, CAMPO[N] escolhe o N-ésimo, na ordem do relatório"),
         QStringLiteral("CAMPO[N]=VALOR")},
    });
    // parse() is used rather than process(), so a bad option becomes a ToolError instead of making
    // Qt exit the program itself.
    if (!parser.parse(argumentos))
        throw ToolError(parser.errorText());
    PedidoRelatorio pedido;
    // Help is checked first, so `--help` alone succeeds even though the code and --saida are
    // missing.
    if (parser.isSet(QStringLiteral("help"))) {
        pedido.ajuda = true;
        pedido.textoAjuda = parser.helpText();
        return pedido;
    }
    const QString uso = QStringLiteral("uso: quorvane-relatorio CODIGO --saida ARQUIVO.pdf [--banco NOME] "
                                       "[--filtro CAMPO[N]=VALOR]...");
    const QStringList posicionais = parser.positionalArguments();
    if (posicionais.size() != 1)
        throw ToolError(uso);
    bool ok = false;
    pedido.codigo = posicionais.first().toInt(&ok);
    // Non-numeric text, "0" and negative codes are all refused.
    if (!ok || pedido.codigo <= 0)
        throw ToolError(QStringLiteral("código de relatório inválido: %1").arg(posicionais.first()));
    if (!parser.isSet(kSaida) || parser.value(kSaida).isEmpty())
        throw ToolError(QStringLiteral("falta a opção --saida ARQUIVO.pdf"));
    // A relative path is resolved against the current directory at the time of parsing.
    pedido.saida = QFileInfo(parser.value(kSaida)).absoluteFilePath();
    pedido.banco = parser.value(kBanco);
    // Filters keep their command-line order, and the same field may appear more than once.
    for (const QString& filtro : parser.values(kFiltro))
        pedido.filtros.append(leFiltro(filtro));
    return pedido;
}
