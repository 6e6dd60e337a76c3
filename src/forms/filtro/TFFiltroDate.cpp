/*
 * A date dialog that resets to today's date each time it is shown, displayed in the locale's short
 * format. Confirming passes the date and its displayed text to confirmaValor, which also requires
 * an operator.
 */
#include "forms/filtro/TFFiltroDate.h"

#include <QDateEdit>
#include <QLocale>

TFFiltroDate::TFFiltroDate(QWidget* parent)
    : TFFiltroPadrao(QStringLiteral("Filtro Data"), QStringLiteral("TFFiltroDate"), TipoFiltro::Data, parent)
{
    dtData = new QDateEdit(PainelSuperior);
    dtData->setObjectName(QStringLiteral("dtData"));
    dtData->setCalendarPopup(true);
    dtData->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    adicionaValor(dtData);
}

void TFFiltroDate::showEvent(QShowEvent* event)
{
    dtData->setDate(QDate::currentDate());
    TFFiltroPadrao::showEvent(event);
}

void TFFiltroDate::confirma()
{
    const QDate data = dtData->date();
    confirmaValor(data.isValid(), data, dtData->text());
}
