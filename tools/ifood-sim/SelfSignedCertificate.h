#pragma once

#include <QString>

namespace ifoodsim {

// Writes a fresh self-signed certificate (PEM) for "localhost" and 127.0.0.1 and its private key,
// valid for a day, so TLS tests need no files in the repository. The certificate is its own
// authority: a client trusts it by adding certFile as a CA certificate.
bool writeSelfSignedCertificate(const QString& certFile, const QString& keyFile, QString* error = nullptr);

} // namespace ifoodsim
