/*
 * Turns a comparison word and typed text into one where-clause condition. OperadorFiltro maps the
 * word to an SQL operator, and converte checks the text and converts it to the column's kind.
 * MontaCondicaoFiltro then joins column, operator and a named parameter, binds the converted value
 * and builds a quoted literal text for display. ValorFiltroValido uses the same conversion, so
 * text it accepts never makes MontaCondicaoFiltro throw ValorDigitadoIncorreto. For Contém and Não
 * Contém, the bound value is PadraoContem's escaped pattern and the SQL ends with EscapeContem's
 * clause.
 */
#include "base/CondicaoFiltro.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QRegularExpression>
#include <optional>

namespace {
const QString kContem = QStringLiteral("Contém");
const QString kNaoContem = QStringLiteral("Não Contém");
// Not the backslash: its meaning in a string literal changes with standard_conforming_strings.
const QChar kEscape = QLatin1Char('!');

// The typed text as a value of the kind: text as typed, numbers and dates converted; nothing
// when it does not convert. Blank text is not asked for.
std::optional<QVariant> converte(TTipoValor tipo, const QString& digitado)
{
    bool ok = false;
    switch (tipo) {
    case TNenhum:
        return QVariant(digitado);
    case TInteiro: {
        const qlonglong valor = digitado.toLongLong(&ok);
        return ok ? std::optional<QVariant>(valor) : std::nullopt;
    }
    case TFloat: {
        // The comma is swapped for a dot and read with the C locale, so "3,5" and "3.5" both give
        // 3.5 whatever the system locale. A grouped "1.234,5" becomes "1.234.5" and fails.
        const double valor =
            QLocale::c().toDouble(QString(digitado).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        return ok ? std::optional<QVariant>(valor) : std::nullopt;
    }
    case TData: {
        // Day and month of two digits and a year of four, as the date edits and the stored
        // defaults write them; a day that does not exist is refused.
        static const QRegularExpression forma(QStringLiteral("\\A\\d{2}/\\d{2}/\\d{4}\\z"));
        // The expression only requires two, two and four digits; fromString then refuses days that
        // do not exist, such as a 31st of February.
        const QDate data = forma.match(digitado).hasMatch()
                               ? QDate::fromString(digitado, QStringLiteral("dd/MM/yyyy"))
                               : QDate();
        return data.isValid() ? std::optional<QVariant>(data) : std::nullopt;
    }
    }
    // Reached only for a tipo outside the enum.
    return std::nullopt;
}
} // namespace

QString OperadorFiltro(const QString& filtro)
{
    static const QList<std::pair<QString, QString>> operadores = {
        {QStringLiteral("Maior ou Igual"), QStringLiteral(" >= ")},
        {QStringLiteral("Menor ou Igual"), QStringLiteral(" <= ")},
        {QStringLiteral("Maior"), QStringLiteral(" > ")},
        {QStringLiteral("Menor"), QStringLiteral(" < ")},
        {QStringLiteral("Igual"), QStringLiteral(" = ")},
        {QStringLiteral("Diferente"), QStringLiteral(" <> ")},
        {kContem, QStringLiteral(" ilike ")},
        {kNaoContem, QStringLiteral(" not ilike ")},
    };
    // The word must match exactly, case included; an unknown word gives an empty operator, which
    // MontaCondicaoFiltro turns into std::invalid_argument.
    for (const auto& [palavra, op] : operadores)
        if (palavra == filtro)
            return op;
    return {};
}

bool ValorFiltroValido(TTipoValor tipo, const QString& digitado)
{
    return digitado.isEmpty() || converte(tipo, digitado).has_value();
}

QString PadraoContem(const QString& digitado)
{
    QString padrao;
    // Reserves room for the leading and trailing '%'; each escape grows the string further.
    padrao.reserve(digitado.size() + 2);
    padrao += QLatin1Char('%');
    for (const QChar c : digitado) {
        // For example, "50%_a" becomes "%50!%!_a%".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape)
            padrao += kEscape;
        padrao += c;
    }
    return padrao + QLatin1Char('%');
}

QString EscapeContem()
{
    // Gives " escape '!' ", with blanks on both sides.
    return QStringLiteral(" escape '") + kEscape + QStringLiteral("' ");
}

CondicaoFiltro MontaCondicaoFiltro(TTipoValor tipo, const QString& coluna, const QString& filtro,
                                   const QString& digitado, const QString& parametro)
{
    const QString op = OperadorFiltro(filtro);
    // The word is checked before the blank case, so an unknown word throws even when nothing was
    // typed.
    if (op.isEmpty())
        throw std::invalid_argument("Filtro desconhecido: " + filtro.toStdString());
    // Nothing typed, nothing asked: a blank text no longer compares with ''.
    if (digitado.isEmpty())
        return {};
    const std::optional<QVariant> valor = converte(tipo, digitado);
    if (!valor)
        throw ValorDigitadoIncorreto();

    const QString marcador = QLatin1Char(':') + parametro;
    CondicaoFiltro c;
    // For numbers and dates the SQL ends with a blank; the text case either rebuilds it with the
    // escape clause or chops that blank.
    c.sql = coluna + op + marcador + QLatin1Char(' ');
    switch (tipo) {
    case TNenhum: {
        const bool procura = filtro == kContem || filtro == kNaoContem;
        // The literal feeds only the display text, with quotes doubled: d'agua shows as 'd''agua'.
        // The SQL itself uses the bound value.
        QString literal = procura ? QLatin1Char('%') + digitado + QLatin1Char('%') : digitado;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        if (procura)
            c.sql = coluna + op + marcador + EscapeContem();
        else
            c.sql.chop(1);
        // A plain comparison binds the typed string unchanged; Contém and Não Contém bind the
        // escaped pattern instead of the display literal.
        c.parametros.insert(parametro, procura ? PadraoContem(digitado) : digitado);
        c.texto = coluna + op + QLatin1Char('\'') + literal + QLatin1Char('\'') +
                  (procura ? QStringLiteral(" ") : QString());
        return c;
    }
    case TInteiro:
        // The display uses the converted number, so "007" shows as 7.
        c.texto = coluna + op + QString::number(valor->toLongLong()) + QLatin1Char(' ');
        break;
    case TFloat:
        // The display keeps the typed digits with a dot: "3,50" shows as 3.50 while 3.5 is bound.
        c.texto =
            coluna + op + QString(digitado).replace(QLatin1Char(','), QLatin1Char('.')) + QLatin1Char(' ');
        break;
    case TData:
        c.texto = coluna + op + digitado + QLatin1Char(' ');
        break;
    }
    // Binds the converted QVariant: a qlonglong, a double or a QDate.
    c.parametros.insert(parametro, *valor);
    return c;
}
