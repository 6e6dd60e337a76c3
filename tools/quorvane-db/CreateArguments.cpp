/*
 * Turns the arguments of quorvane-db create NAME into a CreateRequest, throwing a ToolError with a
 * message for the user at the first problem. Password options are refused on the raw arguments
 * before QCommandLineParser sees them. Then come parsing, an early return with the help text, the
 * command and name checks, and the administrator and server settings, in that order. The server
 * password comes from --password-file, then PGPASSWORD, then [dadosbanco] senha in defaults.ini
 * beside the program; the administrator's from --admin-password-file, then QV_ADMIN_PASSWORD.
 */
#include "CreateArguments.h"

#include "ToolError.h"
#include "platform/ini/IniFile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <tuple>

namespace {
const QString kAdminUser = QStringLiteral("admin-user");
const QString kAdminPasswordFile = QStringLiteral("admin-password-file");
const QString kDemoCompany = QStringLiteral("demo-company");
const QString kHost = QStringLiteral("host");
const QString kPort = QStringLiteral("port");
const QString kUser = QStringLiteral("user");
const QString kPasswordFile = QStringLiteral("password-file");
const char* const kAdminPasswordVariable = "QV_ADMIN_PASSWORD";

void addOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(QStringLiteral(
        "Cria um banco de dados de empresa com o esquema base do sistema e um administrador.\n"
        "As senhas nunca vão na linha de comando: a do papel vem de --password-file, senão de "
        "PGPASSWORD, senão de defaults.ini; a do administrador, de --admin-password-file ou de "
        "QV_ADMIN_PASSWORD."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("create"), QStringLiteral("o comando (só existe create)"));
    parser.addPositionalArgument(QStringLiteral("NOME"), QStringLiteral("nome do banco: [a-z_][a-z0-9_]*"));
    parser.addOptions({
        {kAdminUser, QStringLiteral("usuário do administrador"), QStringLiteral("usuario")},
        {kAdminPasswordFile, QStringLiteral("arquivo com a senha do administrador (senão QV_ADMIN_PASSWORD)"),
         QStringLiteral("arquivo")},
        {kDemoCompany, QStringLiteral("grava também uma empresa de demonstração")},
        {kHost, QStringLiteral("servidor PostgreSQL (127.0.0.1), ou a pasta do seu socket"),
         QStringLiteral("host")},
        {kPort, QStringLiteral("porta (5432)"), QStringLiteral("porta")},
        {kUser, QStringLiteral("papel do PostgreSQL (postgres)"), QStringLiteral("papel")},
        {kPasswordFile, QStringLiteral("arquivo com a senha do papel (senão PGPASSWORD, senão defaults.ini)"),
         QStringLiteral("arquivo")},
    });
}

// Anyone on the machine can read a process's command line, so a password never travels there.
void refusePasswordsOnTheCommandLine(const QStringList& arguments)
{
    // mid(1) skips the program name. Everything after "--" is positional, so a later argument
    // spelled like an option is not refused.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QLatin1String("--"))
            return;
        for (const auto& [option, file, variable] :
             {std::tuple{"--password", "--password-file", "PGPASSWORD"},
              std::tuple{"--admin-password", "--admin-password-file", kAdminPasswordVariable}}) {
            const QLatin1String name(option);
            // Catches both --password SECRET, by the exact name, and --password=SECRET.
            // --password-file is neither equal to the name nor followed by '=', so it passes.
            if (argument == name || argument.startsWith(QString(name) + QLatin1Char('=')))
                throw ToolError(
                    QStringLiteral("%1 não existe mais: senhas na linha de comando ficam visíveis "
                                   "a outros usuários; use %2 ARQUIVO ou a variável %3")
                        .arg(name, QLatin1String(file), QLatin1String(variable)));
        }
    }
}

// Both an absent option and one given with an empty value are errors.
QString requiredValue(const QCommandLineParser& parser, const QString& option)
{
    if (!parser.isSet(option))
        throw ToolError(QStringLiteral("falta a opção --%1").arg(option));
    const QString value = parser.value(option);
    if (value.isEmpty())
        throw ToolError(QStringLiteral("a opção --%1 não pode ser vazia").arg(option));
    return value;
}

// Gives 5432 when the option is absent; otherwise the value must be an integer from 1 to 65535, so
// "0", "70000" and "abc" are refused.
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

// The file's text without its final line end, as `echo secret > file` writes it.
QString passwordFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ToolError(
            QStringLiteral("não foi possível ler o arquivo de senha %1: %2").arg(path, file.errorString()));
    QByteArray text = file.readAll();
    // Only one line end is stripped, LF or CR LF, so a text ending in two newlines keeps one of
    // them as part of the password.
    if (text.endsWith('\n'))
        text.chop(text.endsWith("\r\n") ? 2 : 1);
    // A file holding nothing but a line end counts as empty as well.
    if (text.isEmpty())
        throw ToolError(QStringLiteral("o arquivo de senha %1 está vazio").arg(path));
    return QString::fromUtf8(text);
}

// The suite's default database password lives in defaults.ini, never in code.
QString defaultServerPassword(const QString& appDir)
{
    const QString path = QDir(appDir).filePath(QStringLiteral("defaults.ini"));
    bool exists = false;
    // exists tells a missing file apart from a file without the key, so each case gets its own
    // message.
    const QString value = IniFile::load(path, &exists)
                              .value(QStringLiteral("dadosbanco"), QStringLiteral("senha"))
                              .value_or(QString());
    if (!exists)
        throw ToolError(QStringLiteral("sem --password-file nem PGPASSWORD, e %1 não existe").arg(path));
    if (value.isEmpty())
        throw ToolError(QStringLiteral("%1 não tem [dadosbanco] senha").arg(path));
    return value;
}

QString serverPassword(const QCommandLineParser& parser, const QString& appDir)
{
    // requiredValue also refuses --password-file given with an empty path.
    if (parser.isSet(kPasswordFile))
        return passwordFromFile(requiredValue(parser, kPasswordFile));
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return qEnvironmentVariable("PGPASSWORD");
    return defaultServerPassword(appDir);
}

QString adminPassword(const QCommandLineParser& parser)
{
    if (parser.isSet(kAdminPasswordFile))
        return passwordFromFile(requiredValue(parser, kAdminPasswordFile));
    // An unset and an empty QV_ADMIN_PASSWORD are refused alike.
    const QString value = qEnvironmentVariable(kAdminPasswordVariable);
    if (value.isEmpty())
        throw ToolError(QStringLiteral("falta a senha do administrador: --admin-password-file ARQUIVO ou a "
                                       "variável %1")
                            .arg(QLatin1String(kAdminPasswordVariable)));
    return value;
}

// The name as typed, its control characters written out, so that the message stays one line.
QString printable(const QString& name)
{
    QString shown;
    for (const QChar c : name)
        shown += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                    : QString(c);
    return shown;
}
} // namespace

bool isValidDatabaseName(const QString& name)
{
    // \A and \z anchor the whole string, so a trailing newline, which $ would let through, is
    // rejected. The pattern is ASCII-only, so 63 characters are 63 bytes, PostgreSQL's identifier
    // limit.
    static const QRegularExpression pattern(QStringLiteral("\\A[a-z_][a-z0-9_]*\\z"));
    return name.size() <= 63 && pattern.match(name).hasMatch();
}

CreateRequest parseCreateArguments(const QStringList& arguments, const QString& appDir)
{
    refusePasswordsOnTheCommandLine(arguments);
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments))
        throw ToolError(parser.errorText());
    CreateRequest request;
    // Help is answered before the positional checks, so quorvane-db --help works without create or
    // a name.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        request.helpRequested = true;
        request.helpText = parser.helpText();
        return request;
    }
    const QStringList positional = parser.positionalArguments();
    // The first positional argument must be create, and exactly one name must follow it.
    if (positional.isEmpty() || positional.first() != QLatin1String("create"))
        throw ToolError(
            QStringLiteral("uso: quorvane-db create NOME --admin-user U --admin-password-file ARQUIVO"));
    if (positional.size() != 2)
        throw ToolError(QStringLiteral("create espera um só NOME de banco de dados"));
    request.databaseName = positional.at(1);
    if (!isValidDatabaseName(request.databaseName))
        throw ToolError(
            QStringLiteral("nome de banco inválido: \"%1\" (use [a-z_][a-z0-9_]*, até 63 caracteres)")
                .arg(printable(request.databaseName)));
    request.adminUser = requiredValue(parser, kAdminUser);
    request.adminPassword = adminPassword(parser);
    request.demoCompany = parser.isSet(kDemoCompany);
    // host and user keep CreateRequest's own values unless given; a given but empty value is
    // refused.
    if (parser.isSet(kHost))
        request.server.host = requiredValue(parser, kHost);
    request.server.port = portValue(parser);
    if (parser.isSet(kUser))
        request.server.user = requiredValue(parser, kUser);
    // Resolved after the administrator password, so a missing administrator password is reported
    // first.
    request.server.password = serverPassword(parser, appDir);
    request.server.applicationName = QStringLiteral("quorvane-db");
    return request;
}
