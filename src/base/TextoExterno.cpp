/*
 * Turns text from outside into safe single lines. TextoExternoLinha works on code points, so a
 * character outside the BMP counts as one and is never split at the cut. EscapaMarcacao replaces
 * the three markup characters with entities.
 */
#include "base/TextoExterno.h"

#include <QList>

namespace {
bool dobraParaBranco(uint c)
{
    // CR, LF and tab fall under Other_Control, so ordinary line breaks fold to blanks as well.
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString deUcs4(const QList<uint>& pontos, qsizetype n)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(pontos.constData()), n);
}
} // namespace

QString TextoExternoLinha(const QString& texto, int limite)
{
    QList<uint> pontos = texto.toUcs4();
    for (uint& c : pontos)
        if (dobraParaBranco(c))
            c = ' ';
    // simplified() squeezes each run of whitespace into one blank and trims both ends.
    const QString linha = deUcs4(pontos, pontos.size()).simplified();
    // The code points are counted again after squeezing, so the limit applies to the final text.
    pontos = linha.toUcs4();
    if (limite <= 0 || pontos.size() <= limite)
        return linha;
    // limite - 1 code points leave room for the ellipsis, and trimming a blank at the cut can make
    // the result shorter. With limite 5, "Maria Silva" becomes "Mari…".
    return deUcs4(pontos, limite - 1).trimmed() + QStringLiteral("…");
}

QString EscapaMarcacao(const QString& texto)
{
    QString escapado;
    escapado.reserve(texto.size());
    for (const QChar c : texto) {
        // Each source character is looked at once, so the '&' of an entity already inserted is
        // never escaped again.
        if (c == QLatin1Char('&'))
            escapado += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escapado += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escapado += QStringLiteral("&gt;");
        else
            escapado += c;
    }
    return escapado;
}
