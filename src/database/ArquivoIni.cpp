#include "database/ArquivoIni.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
const char* const kAppName = "QuorvaneRetaguarda";

QString readIni(const QString& path, const QString& section, const QString& key, const QString& fallback)
{
    QSettings ini(path, QSettings::IniFormat);
    const QVariant v = ini.value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return fallback;
    // An unquoted comma makes QSettings split the value; the file means the whole text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}
} // namespace

ArquivoIni::ArquivoIni(const QString& folder)
    : m_folder(folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder)
{}

QString ArquivoIni::filePath() const
{
    return QDir(m_folder).filePath(QStringLiteral("arquivo.ini"));
}

QString ArquivoIni::padrao(const QString& folder, const QString& section, const QString& key)
{
    return readIni(QDir(folder).filePath(QStringLiteral("defaults.ini")), section, key, {});
}

QString ArquivoIni::ler(const QString& section, const QString& key, const QString& fallback) const
{
    return readIni(filePath(), section, key, fallback);
}

QString ArquivoIni::host() const
{
    return ler(QStringLiteral("bd"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
}

QString ArquivoIni::nomeBanco() const
{
    return ler(QStringLiteral("bd"), QStringLiteral("nome"), QStringLiteral("quorvane"));
}

QString ArquivoIni::usuario() const
{
    return ler(QStringLiteral("bd"), QStringLiteral("usuario"), {});
}

QString ArquivoIni::senhaUsuario() const
{
    return ler(QStringLiteral("bd"), QStringLiteral("senha"), {});
}

QString ArquivoIni::login() const
{
    return ler(QStringLiteral("dadosbanco"), QStringLiteral("login"), QStringLiteral("postgres"));
}

QString ArquivoIni::senhaBanco() const
{
    return ler(QStringLiteral("dadosbanco"), QStringLiteral("senha"),
               padrao(m_folder, QStringLiteral("dadosbanco"), QStringLiteral("senha")));
}

int ArquivoIni::porta() const
{
    bool ok = false;
    const int port =
        ler(QStringLiteral("dadosbanco"), QStringLiteral("porta"), QStringLiteral("5432")).toInt(&ok);
    return ok ? port : 5432;
}

QUrl ArquivoIni::ifoodUrl() const
{
    return QUrl(ler(QStringLiteral("ifood"), QStringLiteral("url"),
                    QStringLiteral("https://merchant-api.ifood.com.br")));
}

QString ArquivoIni::ifoodCaFile() const
{
    return ler(QStringLiteral("ifood"), QStringLiteral("cafile"), {});
}

ConnectionSettings ArquivoIni::conexaoServidor() const
{
    ConnectionSettings s;
    s.host = host();
    s.port = porta();
    s.user = login();
    s.password = senhaBanco();
    s.applicationName = QString::fromLatin1(kAppName);
    return s;
}
