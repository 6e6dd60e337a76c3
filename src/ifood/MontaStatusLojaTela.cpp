/*
 * Turns a stored status JSON text into what the window draws: the two captions taken from the
 * status, a colour name chosen from its code, and its validation messages joined into one text.
 */
#include "ifood/MontaStatusLojaTela.h"

#include "ifood/pedido/TiStatusLoja.h"

#include <QStringList>

namespace {

QString corDoStatus(const QString& status)
{
    if (status == QLatin1String("OK"))
        return QStringLiteral("green"); // 0, 128, 0
    if (status == QLatin1String("WARNING"))
        return QStringLiteral("yellow"); // 255, 255, 0
    if (status == QLatin1String("CLOSED"))
        return QStringLiteral("gray"); // 128, 128, 128
    if (status == QLatin1String("ERROR"))
        return QStringLiteral("red"); // 255, 0, 0
    return {};
}

} // namespace

StatusLojaTela MontaStatusLojaTela(const QString& statusloja)
{
    // Text that does not parse falls back to a default-built status instead of failing.
    const TiStatusLoja status = TiStatusLoja::fromJson(statusloja).value_or(TiStatusLoja());
    StatusLojaTela tela;
    tela.status = status.Titulo();
    tela.motivo = status.SubTitulo();
    tela.cor = corDoStatus(status.Status());
    QStringList linhas;
    for (const TiMensagem& mensagem : status.Mensagens())
        linhas << mensagem.Titulo() << QString() << mensagem.SubTitulo() << QString(23, QLatin1Char('-'));
    tela.mensagens = linhas.join(QLatin1Char('\n'));
    return tela;
}
