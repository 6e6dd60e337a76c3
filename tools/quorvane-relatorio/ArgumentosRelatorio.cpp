#include "ArgumentosRelatorio.h"

#include "ToolError.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
const QString kSaida = QStringLiteral("saida");
const QString kBanco = QStringLiteral("banco");
const QString kFiltro = QStringLiteral("filtro");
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
        {kFiltro, QStringLiteral("valor do filtro sobre CAMPO em vez do seu padrão (datas DD/MM/AAAA)"),
         QStringLiteral("CAMPO=VALOR")},
    });
    if (!parser.parse(argumentos))
        throw ToolError(parser.errorText());
    PedidoRelatorio pedido;
    if (parser.isSet(QStringLiteral("help"))) {
        pedido.ajuda = true;
        pedido.textoAjuda = parser.helpText();
        return pedido;
    }
    const QString uso = QStringLiteral("uso: quorvane-relatorio CODIGO --saida ARQUIVO.pdf [--banco NOME] "
                                       "[--filtro CAMPO=VALOR]...");
    const QStringList posicionais = parser.positionalArguments();
    if (posicionais.size() != 1)
        throw ToolError(uso);
    bool ok = false;
    pedido.codigo = posicionais.first().toInt(&ok);
    if (!ok || pedido.codigo <= 0)
        throw ToolError(QStringLiteral("código de relatório inválido: %1").arg(posicionais.first()));
    if (!parser.isSet(kSaida) || parser.value(kSaida).isEmpty())
        throw ToolError(QStringLiteral("falta a opção --saida ARQUIVO.pdf"));
    pedido.saida = QFileInfo(parser.value(kSaida)).absoluteFilePath();
    pedido.banco = parser.value(kBanco);
    for (const QString& filtro : parser.values(kFiltro)) {
        const qsizetype igual = filtro.indexOf(QLatin1Char('='));
        if (igual <= 0)
            throw ToolError(QStringLiteral("--filtro espera CAMPO=VALOR: %1").arg(filtro));
        pedido.filtros.append({filtro.left(igual), filtro.mid(igual + 1)});
    }
    return pedido;
}
