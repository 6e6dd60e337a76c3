/*
 * Reads the installation's settings from arquivo.ini and defaults.ini, loading the file again on
 * every call. ler falls back to a fixed default. lerOuPadrao falls back to defaults.ini through
 * valorPadrao, which throws ConfiguracaoAusente for a missing file or key or a blank value.
 * lerSuporte falls back to defaults.ini without throwing. Parsed values such as the port, sslmode,
 * mail port and volume are checked or given a default, and conexaoServidor gathers the server
 * settings into one ConnectionSettings.
 */
#include "database/ArquivoIni.h"

#include "platform/ini/IniFile.h"
#include "platform/os/AppFiles.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {
const char* const kAppName = "QuorvaneRetaguarda";

QString textoAusente(const QString& arquivo, bool arquivoExiste, const QString& secao, const QString& chave)
{
    // The text names where the value belongs, for example "[dadosbanco] senha", and never its
    // content.
    const QString valor = QStringLiteral("[%1] %2").arg(secao, chave);
    // Installed, defaults.ini is for root and the service's group only.
    if (!arquivoExiste && QFileInfo::exists(arquivo))
        return QStringLiteral("Configuração incompleta: o arquivo %1 não pode ser lido por este usuário, e "
                              "dele vem o valor %2.")
            .arg(QDir::toNativeSeparators(arquivo), valor);
    // When the load reported no file but one exists on disk, it could not be read; otherwise
    // arquivoExiste tells a missing file apart from a file that lacks the key or leaves it blank.
    return arquivoExiste
               ? QStringLiteral("Configuração incompleta: %1 não tem o valor %2.")
                     .arg(QDir::toNativeSeparators(arquivo), valor)
               : QStringLiteral("Configuração incompleta: o arquivo %1 não existe, e dele vem o valor %2.")
                     .arg(QDir::toNativeSeparators(arquivo), valor);
}
} // namespace

// The QString is kept for display, while what() gives the UTF-8 form built by toStdString.
ErroConfiguracao::ErroConfiguracao(const QString& mensagem)
    : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
{}

ConfiguracaoAusente::ConfiguracaoAusente(const QString& arquivo, bool arquivoExiste, const QString& secao,
                                         const QString& chave)
    : ErroConfiguracao(textoAusente(arquivo, arquivoExiste, secao, chave))
{}

// Example: an sslmode of "x" gives "[bd] sslmode = "x" não é aceito; use " followed by the
// accepted values joined with ", ".
ConfiguracaoInvalida::ConfiguracaoInvalida(const QString& arquivo, const QString& secao, const QString& chave,
                                           const QString& valor, const QStringList& aceitos)
    : ErroConfiguracao(QStringLiteral("Configuração incorreta: em %1, [%2] %3 = \"%4\" não é aceito; use %5.")
                           .arg(QDir::toNativeSeparators(arquivo), secao, chave, valor,
                                aceitos.join(QStringLiteral(", "))))
{}

// Given folder "cfg", the paths are "cfg/arquivo.ini" and "cfg/defaults.ini"; given an empty
// folder, AppFiles supplies each path.
ArquivoIni::ArquivoIni(const QString& folder)
    : m_folder(folder), m_arquivo(folder.isEmpty() ? AppFiles::arquivoIniPath()
                                                   : QDir(folder).filePath(QStringLiteral("arquivo.ini"))),
      m_defaults(folder.isEmpty() ? AppFiles::defaultsIniPath()
                                  : QDir(folder).filePath(QStringLiteral("defaults.ini")))
{}

// A temporary ArquivoIni lets callers that have no instance reach the same check and the same
// exception.
QString ArquivoIni::padrao(const QString& folder, const QString& section, const QString& key)
{
    return ArquivoIni(folder).valorPadrao(section, key);
}

QString ArquivoIni::valorPadrao(const QString& section, const QString& key) const
{
    const QString& path = m_defaults;
    bool exists = false;
    // value_or turns a missing key into an empty string, so a missing key and a blank value both
    // throw below; exists records whether the load found the file.
    const QString value = IniFile::load(path, &exists).value(section, key).value_or(QString());
    // An empty password would still be sent to the server, and empty credentials to iFood.
    if (value.isEmpty())
        throw ConfiguracaoAusente(path, exists, section, key);
    return value;
}

QString ArquivoIni::ler(const QString& section, const QString& key, const QString& fallback) const
{
    // Only a key absent from arquivo.ini takes the fallback.
    return IniFile::load(filePath()).value(section, key).value_or(fallback);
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

QString ArquivoIni::lerOuPadrao(const QString& section, const QString& key) const
{
    // A key present in arquivo.ini wins, even a blank one; only an absent key reaches
    // defaults.ini, where a blank value throws.
    if (const auto valor = IniFile::load(filePath()).value(section, key))
        return *valor;
    return valorPadrao(section, key);
}

QString ArquivoIni::senhaBanco() const
{
    return lerOuPadrao(QStringLiteral("dadosbanco"), QStringLiteral("senha"));
}

int ArquivoIni::porta() const
{
    bool ok = false;
    // A missing key reads as "5432"; "abc" or "" fail toInt and also give 5432.
    const int port =
        ler(QStringLiteral("dadosbanco"), QStringLiteral("porta"), QStringLiteral("5432")).toInt(&ok);
    return ok ? port : 5432;
}

QString ArquivoIni::sslMode() const
{
    const QString valor = ler(QStringLiteral("bd"), QStringLiteral("sslmode"), {});
    // A blank or whitespace-only value means "prefer"; any other value is trimmed and compared
    // without case, and the listed spelling is returned, so "REQUIRE" gives "require".
    if (valor.trimmed().isEmpty())
        return QStringLiteral("prefer");
    const QStringList& aceitos = ConnectionSettings::sslModes();
    for (const QString& modo : aceitos)
        if (modo.compare(valor.trimmed(), Qt::CaseInsensitive) == 0)
            return modo;
    // The value is quoted as read, untrimmed, next to the list of accepted values.
    throw ConfiguracaoInvalida(filePath(), QStringLiteral("bd"), QStringLiteral("sslmode"), valor, aceitos);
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

ConfiguracaoAlerta ArquivoIni::ifoodAlerta() const
{
    const QString secao = QStringLiteral("ifood");
    ConfiguracaoAlerta alerta;
    // Only "0" switches the alert off; an absent, blank or any other value leaves it on.
    alerta.ligado = ler(secao, QStringLiteral("alerta"), {}).trimmed() != QLatin1String("0");
    alerta.som = ler(secao, QStringLiteral("som"), {}).trimmed();
    bool numero = false;
    // "150" becomes 100 and "-5" becomes 0, while "alto" is not a number and keeps the default of
    // 100.
    const int volume = ler(secao, QStringLiteral("volume"), {}).trimmed().toInt(&numero);
    if (numero)
        alerta.volume = std::clamp(volume, 0, 100);
    return alerta;
}

ConfiguracaoEmail ArquivoIni::email() const
{
    const QString secao = QStringLiteral("email");
    const auto valor = [&](const char* chave) {
        // Every key read through this helper must come from arquivo.ini or, when absent there, be
        // non-blank in defaults.ini; otherwise it throws.
        return lerOuPadrao(secao, QString::fromLatin1(chave)).trimmed();
    };
    ConfiguracaoEmail e;
    e.host = valor("host");
    const QString porta = valor("porta");
    bool ok = false;
    e.porta = porta.toInt(&ok);
    // "0", "70000", "abc" and a blank port all throw.
    if (!ok || e.porta < 1 || e.porta > 65535)
        throw ConfiguracaoInvalida(filePath(), secao, QStringLiteral("porta"), porta,
                                   {QStringLiteral("um número de 1 a 65535")});
    // The maker's mailbox login goes only to the maker's server: a shop's own server gets the
    // shop's login, or none (then the mail goes without AUTH).
    const IniFile proprio = IniFile::load(filePath());
    // When arquivo.ini names a host, the login comes only from arquivo.ini, and keys missing there
    // leave it empty; otherwise defaults.ini must give a non-blank usuario and senha.
    if (proprio.value(secao, QStringLiteral("host"))) {
        e.usuario = proprio.value(secao, QStringLiteral("usuario")).value_or(QString()).trimmed();
        e.senha = proprio.value(secao, QStringLiteral("senha")).value_or(QString());
    } else {
        e.usuario = valorPadrao(secao, QStringLiteral("usuario")).trimmed();
        e.senha = valorPadrao(secao, QStringLiteral("senha"));
    }
    e.remetente = valor("remetente");
    e.para = valor("para");
    // "a@x, ,b@y" gives two addresses: the part made of only a space is empty once trimmed and is
    // skipped.
    for (const QString& endereco : valor("copia").split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!endereco.trimmed().isEmpty())
            e.copia << endereco.trimmed();
    // cafile uses ler, so defaults.ini is never consulted for it.
    e.cafile = ler(secao, QStringLiteral("cafile"), {}).trimmed();
    return e;
}

QString ArquivoIni::lerSuporte(const QString& key) const
{
    const QString secao = QStringLiteral("suporte");
    if (const auto valor = IniFile::load(filePath()).value(secao, key))
        return *valor;
    // When neither file has the key, the result is empty and nothing is thrown.
    return IniFile::load(m_defaults).value(secao, key).value_or(QString());
}

QString ArquivoIni::suporteUrl() const
{
    return lerSuporte(QStringLiteral("url"));
}

QString ArquivoIni::suporteSha256() const
{
    return lerSuporte(QStringLiteral("sha256"));
}

QString ArquivoIni::suporteExecutavel() const
{
    return lerSuporte(QStringLiteral("executavel"));
}

QString ArquivoIni::suporteCaFile() const
{
    return lerSuporte(QStringLiteral("cafile"));
}

// The password and sslmode reads may throw, in which case no settings are returned; no database
// name is set here.
ConnectionSettings ArquivoIni::conexaoServidor() const
{
    ConnectionSettings s;
    s.host = host();
    s.port = porta();
    s.user = login();
    s.password = senhaBanco();
    s.sslMode = sslMode();
    s.applicationName = QString::fromLatin1(kAppName);
    return s;
}
