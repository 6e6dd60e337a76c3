#pragma once

#include <QString>

// Whether a system whose locale is named `systemLocaleName` (as QLocale::system().name() or the
// environment gives it) has no locale of its own, C or POSIX as a fresh Debian leaves it, and the
// program must read dates and money as pt_BR; a real locale, Brazilian or not, is kept.
bool needsBrazilianLocale(const QString& systemLocaleName);

// Makes pt_BR the default locale when the system has none.
void AplicaLocaleBrasileiro();
