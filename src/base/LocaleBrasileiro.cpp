/*
 * Makes pt_BR the application's default locale when the system locale name is empty, C or POSIX.
 */
#include "base/LocaleBrasileiro.h"

#include <QLocale>

bool needsBrazilianLocale(const QString& systemLocaleName)
{
    // "C.UTF-8", "POSIX@euro": the name without codeset and modifier.
    const QString nome = systemLocaleName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    return nome.isEmpty() || nome == QLatin1String("C") || nome == QLatin1String("POSIX");
}

void AplicaLocaleBrasileiro()
{
    // Default-constructed QLocale objects made after this call use pt_BR.
    if (needsBrazilianLocale(QLocale::system().name()))
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}
