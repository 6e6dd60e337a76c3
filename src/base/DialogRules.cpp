/*
 * Holds the rules behind the alert and input windows as plain functions with no shared state. The
 * alert's client size is the measured text plus fixed margins, never below a minimum. The input
 * window checks each typed character against the operation type and the maximum length, checks the
 * minimum length when the entry is confirmed, and chooses the entry's starting text from the
 * caller's value.
 */
#include "base/DialogRules.h"

#include <algorithm>

namespace {
constexpr int kAlertMinimumWidth = 406;
constexpr int kAlertMinimumHeight = 136;
constexpr int kAlertExtraWidth = 16;
constexpr int kAlertExtraHeight = 50;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

// For example, text measured at 300x60 gives max(316, 406) = 406 wide and max(110, 136) = 136
// tall, while 500x200 gives 516x250.
QSize alertClientSize(const QSize& measuredText)
{
    return {std::max(measuredText.width() + kAlertExtraWidth, kAlertMinimumWidth),
            std::max(measuredText.height() + kAlertExtraHeight, kAlertMinimumHeight)};
}

bool acceptsCharacter(TCOperacaoCampo operacao, QChar typed, const QString& entry, int tamanhoMaximo,
                      const QLocale& locale)
{
    if (typed == QLatin1Char('\b') || typed == QLatin1Char('\r'))
        return true;
    // A decimal entry takes only ASCII digits and the locale's decimal point, so a minus sign or
    // group separator is refused.
    if (operacao == tcDouble && !isDigit(typed) && QString(typed) != locale.decimalPoint())
        return false;
    if (operacao == tcInteger && !isDigit(typed))
        return false;
    // The length is that of the trimmed entry before the new character goes in: with a maximum of
    // 3, "12" still takes a third character but "123" takes no more. Backspace was let through
    // above, so a full entry can still be shortened.
    return tamanhoMaximo <= 0 || entry.trimmed().size() < tamanhoMaximo;
}

bool meetsMinimumLength(const QString& entry, int tamanhoMinimo)
{
    return tamanhoMinimo <= 0 || entry.trimmed().size() >= tamanhoMinimo;
}

QString minimumLengthMessage(int tamanhoMinimo)
{
    return QStringLiteral("O Tamanho Mínimo para este campo e: ") + QString::number(tamanhoMinimo);
}

QString initialEntryText(TCOperacaoCampo operacao, const QString& valor, const QLocale& locale)
{
    switch (operacao) {
    case tcDouble: {
        bool ok = false;
        const double numero = locale.toDouble(valor.trimmed(), &ok);
        // An unparsable, zero or negative value starts as the fixed text "0,00".
        if (!ok || numero <= 0)
            return QStringLiteral("0,00");
        QLocale semGrupos = locale;
        // Without group separators, 1234.5 in pt_BR shows as "1234,50" rather than "1.234,50",
        // whose '.' acceptsCharacter would refuse when typed.
        semGrupos.setNumberOptions(QLocale::OmitGroupSeparator);
        return semGrupos.toString(numero, 'f', 2);
    }
    case tcInteger:
        return valor.trimmed().isEmpty() ? QStringLiteral("0") : valor;
    // A password entry always starts empty and never shows the caller's value.
    case tcSenha:
        return QString();
    case tcString:
        break;
    }
    return valor;
}
