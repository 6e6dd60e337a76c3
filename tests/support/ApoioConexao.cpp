/*
 * Provides helpers for tests that need a program folder and database access. arquivoIniTeste
 * builds an arquivo.ini text from the test server's settings. AmbienteConexao writes that file
 * into a temporary folder, points the error log there and creates the data modules; its destructor
 * releases them and resets the log. Its log readers parse what was logged in the meantime.
 * consulta runs one scalar query on a fresh connection.
 */
#include "ApoioConexao.h"

#include "base/ErrorLog.h"
#include "database/ModulosDados.h"

#include <QFile>

QByteArray arquivoIniTeste(const QString& nome, const QString& extraBd, const ConnectionSettings& servidor)
{
    // The five string fields are filled in one arg call, and the port is filled in a second call
    // because it is an integer.
    return QStringLiteral("[bd]\nhost=%1\nnome=%2\n%3\n[dadosbanco]\nlogin=%4\nsenha=%5\nporta=%6\n")
        .arg(servidor.host, nome, extraBd, servidor.user, servidor.password)
        .arg(servidor.port)
        .toUtf8();
}

AmbienteConexao::AmbienteConexao(const QByteArray& ini)
{
    // The ini is written before the data modules are created on the folder.
    pasta.write(QStringLiteral("arquivo.ini"), ini);
    ErrorLog::instance().setDirectory(pasta.path());
    CriaModulosDados(pasta.path());
}

AmbienteConexao::~AmbienteConexao()
{
    // The modules are released before the log is reset, mirroring the order of setup.
    LiberaModulosDados();
    ErrorLog::instance().reset();
}

QString AmbienteConexao::log() const
{
    QFile f(ErrorLog::instance().filePath());
    // A missing or unreadable log gives an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

QStringList AmbienteConexao::entradasDoLog() const
{
    const QString modulo = QStringLiteral("Modulo      : ");
    const QString funcao = QStringLiteral("Função      : ");
    QStringList entradas;
    QString moduloAtual;
    // The log uses CRLF line ends. A "Modulo" line sets the current module and each following
    // "Função" line adds an entry, so a module line X followed by a function line Y gives "X:Y".
    for (const QString& linha : log().split(QStringLiteral("\r\n"))) {
        if (linha.startsWith(modulo))
            moduloAtual = linha.mid(modulo.size());
        else if (linha.startsWith(funcao))
            entradas << moduloAtual + QLatin1Char(':') + linha.mid(funcao.size());
    }
    return entradas;
}

QVariant consulta(const QString& banco, const QString& sql, const QVariantMap& params)
{
    Connection c(testServerSettings(banco));
    return c.scalar(sql, params);
}
