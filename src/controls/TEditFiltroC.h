#pragma once

#include <QLineEdit>
#include <QVariantMap>
#include <stdexcept>

enum TTipoValor { TNenhum, TInteiro, TFloat };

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

    // The condition with the typed value bound as `parametro`. Empty for an integer or decimal
    // edit left blank. Throws ValorDigitadoIncorreto for text that does not convert and
    // std::invalid_argument for a Campo that is not a column name.
    CondicaoFiltro FormulaWhare(const QString& parametro = QStringLiteral("valor")) const;

    // The operator of a comparison word, with its blanks (" >= "); empty for an unknown word.
    static QString operador(const QString& filtro);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
