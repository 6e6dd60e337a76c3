#include "CreateArguments.h"

#include "ToolError.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace {
const QString kAdminUser = QStringLiteral("admin-user");
const QString kAdminPassword = QStringLiteral("admin-password");
const QString kDemoCompany = QStringLiteral("demo-company");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kUser = QStringLiteral("user");
const QString kPassword = QStringLiteral("password");

void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Cria um banco de dados de empresa com o esquema base do sistema e um administrador."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("create"), QStringLiteral("o comando (só existe create)"));
    parser.addPositionalArgument(QStringLiteral("NOME"), QStringLiteral("nome do banco: [a-z_][a-z0-9_]*"));
    parser.addOptions({
        {kAdminUser, QStringLiteral("usuário do administrador"), QStringLiteral("usuario")},
        {kAdminPassword, QStringLiteral("senha do administrador"), QStringLiteral("senha")},
        {kDemoCompany, QStringLiteral("grava também uma empresa de demonstração")},
        {kHost, QStringLiteral("servidor PostgreSQL (127.0.0.1)"), QStringLiteral("host")},
        {kPort, QStringLiteral("porta (5432)"), QStringLiteral("porta")},
        {kUser, QStringLiteral("papel do PostgreSQL (postgres)"), QStringLiteral("papel")},
        {kPassword, QStringLiteral("senha do papel (senão PGPASSWORD, senão defaults.ini)"),
         QStringLiteral("senha")},
    });
}

QString requiredValue(const QCommandLineParser& parser, const QString& option)
{
    if (!parser.isSet(option))
        throw ToolError(QStringLiteral("falta a opção --%1").arg(option));
    const QString value = parser.value(option);
    if (value.isEmpty())
        throw ToolError(QStringLiteral("a opção --%1 não pode ser vazia").arg(option));
    return value;
}

int portValue(const QCommandLineParser& parser)
{
    if (!parser.isSet(kPort))
        return 5432;
    bool ok = false;
    const int port = parser.value(kPort).toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw ToolError(QStringLiteral("porta inválida: %1").arg(parser.value(kPort)));
    return port;
}

// The suite's default database password lives in defaults.ini beside the executable, never in code.
QString defaultServerPassword(const QString& appDir)
{
    const QString path = QDir(appDir).filePath(QStringLiteral("defaults.ini"));
    if (!QFileInfo::exists(path))
        throw ToolError(QStringLiteral("sem --password nem PGPASSWORD, e %1 não existe").arg(path));
    const QSettings ini(path, QSettings::IniFormat);
    const QVariant value = ini.value(QStringLiteral("dadosbanco/senha"));
    if (!value.isValid())
        throw ToolError(QStringLiteral("%1 não tem [dadosbanco] senha").arg(path));
    // An unquoted comma makes QSettings read a list; the password is the whole text.
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(','))
                                                    : value.toString();
}

QString serverPassword(const QCommandLineParser& parser, const QString& appDir)
{
    if (parser.isSet(kPassword))
        return parser.value(kPassword);
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return qEnvironmentVariable("PGPASSWORD");
    return defaultServerPassword(appDir);
}
} // namespace

bool isValidDatabaseName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return name.size() <= 63 && pattern.match(name).hasMatch();
}

CreateRequest parseCreateArguments(const QStringList& arguments, const QString& appDir)
{
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        throw ToolError(parser.errorText());
    CreateRequest request;
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        request.helpRequested = true;
        request.helpText = parser.helpText();
        return request;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty() || positional.first() != QLatin1String("create"))
        throw ToolError(QStringLiteral("uso: quorvane-db create NOME --admin-user U --admin-password S"));
    if (positional.size() != 2)
        throw ToolError(QStringLiteral("create espera um só NOME de banco de dados"));
    request.databaseName = positional.at(1);
    if (!isValidDatabaseName(request.databaseName))
        throw ToolError(
            QStringLiteral("nome de banco inválido: \"%1\" (use [a-z_][a-z0-9_]*, até 63 caracteres)")
                .arg(request.databaseName));
    request.adminUser = requiredValue(parser, kAdminUser);
    request.adminPassword = requiredValue(parser, kAdminPassword);
    request.demoCompany = parser.isSet(kDemoCompany);
    if (parser.isSet(kHost))
        request.server.host = requiredValue(parser, kHost);
    request.server.port = portValue(parser);
    if (parser.isSet(kUser))
        request.server.user = requiredValue(parser, kUser);
    request.server.password = serverPassword(parser, appDir);
    request.server.applicationName = QStringLiteral("quorvane-db");
    return request;
}
