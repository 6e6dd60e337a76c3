#pragma once

#include <QSslConfiguration>
#include <QString>

// TLS 1.2 or newer with the peer's certificate and name checked against the system's authorities,
// plus those of the PEM file `caFile` when one is given (a server with a private authority, or a
// test's own). `caRead` tells whether that file gave any certificate; without a file it is true.
QSslConfiguration verifiedTlsConfiguration(const QString& caFile, bool* caRead = nullptr);
