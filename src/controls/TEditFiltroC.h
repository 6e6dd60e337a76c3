#pragma once

#include <QLineEdit>
#include <QVariantMap>
#include <stdexcept>

// The kind of value a filter edit takes: text, a whole number, a decimal (comma as its separator)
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

// Typed text that does not convert to the edit's kind of value.
class ValorDigitadoIncorreto : public std::runtime_error
{
public:
    ValorDigitadoIncorreto() : std::runtime_error("Valor Digitado Incorretamente") {}
};

// An edit whose text becomes one condition on a column: Campo, the comparison word in
// Filtro ("Igual", "Contém", ...) and the value typed, of the kind TipoValor.
class TEditFiltroC : public QLineEdit
{
    Q_OBJECT

public:
    explicit TEditFiltroC(QWidget* parent = nullptr);

    TTipoValor TipoValor = TNenhum;
    QString Campo;
    QString Filtro;

    // The condition with the typed value bound as `parametro`. Empty for an edit left blank.
    // Throws ValorDigitadoIncorreto for text that does not convert and std::invalid_argument for
    // a Campo that is not a column name.
    CondicaoFiltro FormulaWhare(const QString& parametro = QStringLiteral("valor")) const;

    // The condition on `coluna`, SQL text the caller has already checked (a plain or quoted
    // name), of `digitado` read as `tipo`: bound as `parametro`, empty when nothing was typed.
    // Text is compared as typed, "Contém" and "Não Contém" look for it anywhere (ilike and
    // not ilike with '%' around it). Throws ValorDigitadoIncorreto for text that is not of the
    // kind (a date must be a real DD/MM/YYYY) and std::invalid_argument for an unknown word.
    static CondicaoFiltro Condicao(TTipoValor tipo, const QString& coluna, const QString& filtro,
                                   const QString& digitado, const QString& parametro);
    // Whether `digitado` is a value of kind `tipo` (blank is).
    static bool ValorValido(TTipoValor tipo, const QString& digitado);

    // The operator of a comparison word, with its blanks (" >= "); empty for an unknown word.
    static QString operador(const QString& filtro);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
