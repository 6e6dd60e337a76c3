#pragma once

#include "TempAppDir.h"
#include "TestDatabase.h"
#include "platform/data/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// arquivo.ini pointing at the test server (or at `servidor`), preselecting `nome`;
// `extraBd` adds lines to section [bd] (such as the remembered login).
QByteArray arquivoIniTeste(const QString& nome, const QString& extraBd = {},
                           const ConnectionSettings& servidor = testServerSettings());

// A program folder with that arquivo.ini, the error log written into it, and the four data
// modules created on it for the test's lifetime.
class AmbienteConexao
{
public:
    explicit AmbienteConexao(const QByteArray& ini);
    ~AmbienteConexao();
    AmbienteConexao(const AmbienteConexao&) = delete;
    AmbienteConexao& operator=(const AmbienteConexao&) = delete;

    // What the error log holds so far.
    QString log() const;
    // Each entry of the error log so far, as "module:function".
    QStringList entradasDoLog() const;

    TempAppDir pasta;
};

// Runs a statement on a test database with bound values.
QVariant consulta(const QString& banco, const QString& sql, const QVariantMap& params = {});
