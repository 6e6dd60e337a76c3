#pragma once

#include "controls/FieldControl.h"

#include <QLineEdit>

class DataSource;
class Field;
class FieldLink;

// A one-line edit of a field. What the user types reaches the field when the focus leaves or
// the record is posted; the field's value shows again whenever it or the row changes.
class TDBEditC : public FieldControl<QLineEdit>
{
    Q_OBJECT

public:
    explicit TDBEditC(QWidget* parent = nullptr);

    // Only digits, comma, point and backspace may be typed; pasted text keeps only those.
    bool _03SomenteNumeros() const { return m_somenteNumeros; }
    void set_03SomenteNumeros(bool somenteNumeros);
    bool _04VerificaDuplicado() const { return m_verificaDuplicado; }
    void set_04VerificaDuplicado(bool verifica) { m_verificaDuplicado = verifica; }
    // Free text kept for the host; the control does not read it.
    QString _05FormulaEntrada() const { return m_formulaEntrada; }
    void set_05FormulaEntrada(const QString& formula) { m_formulaEntrada = formula; }
    QString _06FormulaSaida() const { return m_formulaSaida; }
    void set_06FormulaSaida(const QString& formula) { m_formulaSaida = formula; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void writeBack() override;

private:
    void refresh();
    void onTextEdited();

    bool m_modified = false;
    bool m_somenteNumeros = false;
    bool m_verificaDuplicado = false;
    QString m_formulaEntrada;
    QString m_formulaSaida;
};
