#include "platform/net/TlsConfiguration.h"

#include <QFile>
#include <QList>
#include <QSslCertificate>

QSslConfiguration verifiedTlsConfiguration(const QString& caFile, bool* caRead)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> extras;
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        if (file.open(QIODevice::ReadOnly))
            extras = QSslCertificate::fromDevice(&file, QSsl::Pem);
    }
    // Authorities given by hand switch off Qt's own lookup of the system's: they must be added
    // to those, not take their place (a server that a public authority signs stays trusted).
    if (!extras.isEmpty())
        ssl.setCaCertificates(QSslConfiguration::systemCaCertificates() + extras);
    if (caRead)
        *caRead = caFile.isEmpty() || !extras.isEmpty();
    return ssl;
}
