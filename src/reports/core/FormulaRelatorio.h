#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

// The formula of a calculated report column: arithmetic over the report's visible integer and
// decimal columns, each named by its title between double quotes ("Preço" * "Quantidade").
// muparser evaluates it; the row's values reach it as variables, never as text, and nothing
// else of the stored text is replaced, so the formula can only compute a number.
//
// Written as shops type it: a comma between two digits is a decimal point (1,5); any other
// comma makes the formula invalid (muparser would read it as an argument separator and quietly
// give another number). An assignment is refused too.
class FormulaRelatorio
{
public:
    // A column a formula may name: its title and its field in the printed rows.
    struct Campo
    {
        QString caption;
        QString campo;
    };

    FormulaRelatorio(const QString& formula, const QList<Campo>& campos);
    ~FormulaRelatorio();
    FormulaRelatorio(const FormulaRelatorio&) = delete;
    FormulaRelatorio& operator=(const FormulaRelatorio&) = delete;

    // Why the formula gives no value for any row (an unknown title, a stray comma, a syntax
    // error); empty when it is valid.
    const QString& erro() const { return m_erro; }
    // The fields the formula reads, in the order avalia() takes their values.
    const QStringList& campos() const { return m_campos; }

    // The value of one row from the values of campos(). Nothing when a value is null (the cell
    // stays empty, which is no failure) or when the formula fails for the row: invalid, a value
    // that is not a number, a division by zero, a result that is not exactly one finite number;
    // then `falha` gets the reason.
    std::optional<double> avalia(const QList<QVariant>& valores, QString* falha = nullptr);

private:
    struct Avaliador;
    QString traduz(const QString& formula, const QList<Campo>& campos);

    QString m_erro;
    QStringList m_campos;
    std::unique_ptr<Avaliador> m_avaliador;
};
