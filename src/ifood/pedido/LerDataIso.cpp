/*
 * Turns iFood's ISO 8601 texts into local date-times, with the suite's zero date standing for an
 * empty text.
 */
#include "ifood/pedido/LerDataIso.h"

QDateTime DataHoraZero()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime LerDataIso(const QString& texto)
{
    if (texto.isEmpty())
        return DataHoraZero();
    const QDateTime lida = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!lida.isValid())
        return QDateTime::currentDateTime();
    return lida.toLocalTime();
}
