#pragma once

#include "base/CondicaoFiltro.h"

#include <QLineEdit>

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

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
