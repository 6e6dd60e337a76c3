/*
 * Escapes and cuts the text in one pass over its UTF-16 units. Each kept code point counts as one
 * character and each escape as six. The input is returned as it is until the first escape, and
 * only then is the prefix so far copied into saida.
 */
#include "ifood/AjusteTexto.h"

namespace {

void escreveEscape(QString& saida, char16_t unidade)
{
    saida += QStringLiteral("\\u%1").arg(uint(unidade), 4, 16, QLatin1Char('0'));
}

} // namespace

QString AjustaTexto(const QString& texto, int largura, const GuardaCaractere& guarda)
{
    QString saida;
    bool igual = true; // nothing escaped nor cut so far: the text itself is the answer
    int caracteres = 0;
    const qsizetype tamanho = texto.size();
    for (qsizetype i = 0; i < tamanho;) {
        const QChar c = texto.at(i);
        // A high surrogate counts as a pair only when a low surrogate follows; otherwise it is
        // lone and gets escaped.
        const bool par = c.isHighSurrogate() && i + 1 < tamanho && texto.at(i + 1).isLowSurrogate();
        const qsizetype unidades = par ? 2 : 1;
        const char32_t ponto = par ? QChar::surrogateToUcs4(c, texto.at(i + 1)) : c.unicode();
        const bool guardado =
            ponto != 0 && (par || !c.isSurrogate()) && (ponto < 0x80 || (guarda && guarda(ponto)));
        const int custo = guardado ? 1 : 6 * int(unidades);
        // Example: largura 10, "ab" and then U+1F600 refused by guarda; the pair costs 12, 2+12
        // exceeds 10, so the result is "ab".
        if (largura > 0 && caracteres + custo > largura)
            return igual ? texto.left(i) : saida;
        if (igual && !guardado) {
            igual = false;
            saida = texto.left(i);
        }
        if (!igual) {
            if (guardado)
                saida.append(QStringView(texto).mid(i, unidades));
            else
                for (qsizetype u = 0; u < unidades; ++u)
                    escreveEscape(saida, texto.at(i + u).unicode());
        }
        caracteres += custo;
        i += unidades;
    }
    return igual ? texto : saida;
}
