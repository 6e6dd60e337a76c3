#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh self-signed certificate for "localhost" and 127.0.0.1 with its key, in a temporary
// folder for the object's life: the server's certificate and the client's private authority.
class TestCertificate
{
public:
    TestCertificate();
    // Empty when the files were written, else why not.
    const QString& error() const { return m_error; }
    QString certFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("key.pem")); }

private:
    QTemporaryDir m_dir;
    QString m_error;
};
