#pragma once

#include <QDateTime>
#include <QString>

// The suite's zero date-time, 30/12/1899 00:00 local time: "no date".
QDateTime DataHoraZero();

// An ISO 8601 date-time from iFood ("2024-05-10T22:15:31.482Z", "...-03:00") in local time.
// Empty text gives DataHoraZero(); text that does not parse gives the current local date-time.
// Text without an offset is read as local time already.
QDateTime LerDataIso(const QString& texto);
