#include "controls/TDataFiltroC.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {
const QString kFormato = QStringLiteral("dd/MM/yyyy");
// The blank: a day before any date a filter asks for, shown as nothing.
const QDate kVazio(1752, 9, 14);
} // namespace

TDataFiltroC::TDataFiltroC(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(kFormato);
    setCalendarPopup(true);
    setMinimumDate(kVazio);
    // Shown instead of the minimum; a blank string would switch the replacement off.
    setSpecialValueText(QStringLiteral(" "));
    Limpar();
}

QString TDataFiltroC::Texto() const
{
    return Vazio() ? QString() : date().toString(kFormato);
}

void TDataFiltroC::setTexto(const QString& texto)
{
    static const QRegularExpression forma(QStringLiteral("\\A\\d{2}/\\d{2}/\\d{4}\\z"));
    const QDate data = forma.match(texto).hasMatch() ? QDate::fromString(texto, kFormato) : QDate();
    if (data.isValid() && data > kVazio)
        setDate(data);
    else
        Limpar();
}

bool TDataFiltroC::Vazio() const
{
    return date() <= kVazio;
}

void TDataFiltroC::Limpar()
{
    setDate(kVazio);
}

void TDataFiltroC::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || (event->key() == Qt::Key_Backspace && Vazio())) {
        Limpar();
        event->accept();
        return;
    }
    const QString texto = event->text();
    if (Vazio() && texto.size() == 1 && texto.at(0).isDigit()) {
        // Typing into the blank starts from today, its day section chosen to be typed over.
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::DaySection);
    }
    QDateEdit::keyPressEvent(event);
}

void TDataFiltroC::mousePressEvent(QMouseEvent* event)
{
    // The calendar of a blank edit opens on today, not on the blank's far-off month; a click
    // in the text only takes the focus.
    if (Vazio() && calendarPopup()) {
        QStyleOptionComboBox opcao;
        opcao.initFrom(this);
        opcao.editable = true;
        opcao.frame = hasFrame();
        opcao.subControls = QStyle::SC_All;
        if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &opcao, event->position().toPoint(), this) ==
            QStyle::SC_ComboBoxArrow)
            setDate(QDate::currentDate());
    }
    QDateEdit::mousePressEvent(event);
}

void TDataFiltroC::stepBy(int steps)
{
    if (Vazio()) {
        setDate(QDate::currentDate());
        return;
    }
    QDateEdit::stepBy(steps);
}
