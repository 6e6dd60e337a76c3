#pragma once

#include <QDateEdit>

// A date edit for a filter that may be left empty: blank shows nothing and asks for no
// condition. Delete (or Backspace) empties it; a digit, the arrows or the calendar typed into a
// blank edit start from today. Its text is DD/MM/YYYY, or empty.
class TDataFiltroC : public QDateEdit
{
    Q_OBJECT

public:
    explicit TDataFiltroC(QWidget* parent = nullptr);

    // DD/MM/YYYY, or empty when blank.
    QString Texto() const;
    // A date written DD/MM/YYYY; anything else leaves it blank.
    void setTexto(const QString& texto);
    bool Vazio() const;
    void Limpar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void stepBy(int steps) override;
};
