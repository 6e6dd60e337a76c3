#pragma once

#include <QString>
#include <QVariantMap>
#include <stdexcept>

// The conditions a filter puts on one column: the kinds of value typed, the comparison words
// ("Igual", "Contém", ...), the SQL they make with the value bound by name, and their checks.
// No windows: the filter edits, the search's filter dialogs and the printed reports share it.

// The kind of value a filter takes: text, a whole number, a decimal (comma as its separator)
// or a date typed as DD/MM/YYYY.
enum TTipoValor { TNenhum, TInteiro, TFloat, TData };

// One condition of a where clause: the SQL with its values bound by name, and the text that
// lists and reports print for the user.
struct CondicaoFiltro
{
    QString sql;
    QVariantMap parametros; // name (without the colon) -> typed value
    QString texto;
    bool isEmpty() const { return sql.isEmpty(); }
};

// Typed text that does not convert to the filter's kind of value.
class ValorDigitadoIncorreto : public std::runtime_error
{
public:
    ValorDigitadoIncorreto() : std::runtime_error("Valor Digitado Incorretamente") {}
};

// The operator of a comparison word, with its blanks (" >= "); empty for an unknown word.
QString OperadorFiltro(const QString& filtro);

// Whether `digitado` is a value of kind `tipo` (blank is).
bool ValorFiltroValido(TTipoValor tipo, const QString& digitado);

// The pattern "Contém" and "Não Contém" bind: the typed text anywhere, with the '%' and '_'
// the user typed (and the escape character) standing for themselves, not for wildcards.
QString PadraoContem(const QString& digitado);
// What follows the bound pattern in the condition, naming its escape character.
QString EscapeContem();

// The condition on `coluna`, SQL text the caller has already checked (a plain or quoted
// name), of `digitado` read as `tipo`: bound as `parametro`, empty when nothing was typed.
// Text is compared as typed, "Contém" and "Não Contém" look for it anywhere (ilike and
// not ilike with PadraoContem). Throws ValorDigitadoIncorreto for text that is not of the
// kind (a date must be a real DD/MM/YYYY) and std::invalid_argument for an unknown word.
CondicaoFiltro MontaCondicaoFiltro(TTipoValor tipo, const QString& coluna, const QString& filtro,
                                   const QString& digitado, const QString& parametro);
