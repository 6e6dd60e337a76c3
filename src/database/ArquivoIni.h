#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <stdexcept>

// A setting of the installation that cannot be used; the message names the file and the key.
class ErroConfiguracao : public std::runtime_error
{
public:
    explicit ErroConfiguracao(const QString& mensagem);
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// A value that the installation must supply and does not: defaults.ini is missing, or lacks
// the key, or leaves it blank. The message never holds a value.
class ConfiguracaoAusente : public ErroConfiguracao
{
public:
    ConfiguracaoAusente(const QString& arquivo, bool arquivoExiste, const QString& secao,
                        const QString& chave);
};

// A value that is not one of those the key takes; the message quotes it and lists them.
class ConfiguracaoInvalida : public ErroConfiguracao
{
public:
    ConfiguracaoInvalida(const QString& arquivo, const QString& secao, const QString& chave,
                         const QString& valor, const QStringList& aceitos);
};

// [email]: the account the suggestion mail goes out through and its recipients. Each key comes
// from arquivo.ini when it names it, else from defaults.ini; `cafile` from arquivo.ini only; the
// login (usuario, senha) from the file that names the host, none when that file has none.
struct ConfiguracaoEmail
{
    QString host;
    int porta = 465;
    QString usuario;
    QString senha;
    QString remetente;
    QString para;
    QStringList copia; // given comma-separated
    QString cafile;    // PEM file of extra certificate authorities, for a server with a private one
};

// [ifood] alerta, som, volume: how a new order is announced.
struct ConfiguracaoAlerta
{
    bool ligado = true; // alerta=0 turns the notification and its sound off
    QString som;        // a WAV file; empty: the program's own tone
    int volume = 100;   // 0 to 100
};

// The local settings of one installation: arquivo.ini, never created or cached here (each read
// goes to the file), with defaults.ini supplying the suite's shared values, such as the default
// database password. Both are Windows INI files (IniFile).
class ArquivoIni
{
public:
    // Both files in `folder`; empty: where AppFiles finds each of them.
    explicit ArquivoIni(const QString& folder = {});

    QString host() const;         // [bd] host
    QString nomeBanco() const;    // [bd] nome: the company database to preselect
    QString usuario() const;      // [bd] usuario: remembered login
    QString senhaUsuario() const; // [bd] senha: remembered login
    QString login() const;        // [dadosbanco] login: the PostgreSQL role
    // [dadosbanco] senha: the role's password; when arquivo.ini has none, that of defaults.ini.
    // Throws ConfiguracaoAusente when neither has it.
    QString senhaBanco() const;
    int porta() const; // [dadosbanco] porta; anything but an integer gives 5432
    // [bd] sslmode, libpq's values in any letter case, "prefer" when absent or blank. Throws
    // ConfiguracaoInvalida for any other value, so a shop that asked for TLS never goes without.
    QString sslMode() const;

    QUrl ifoodUrl() const;       // [ifood] url: the Merchant API's base address
    QString ifoodCaFile() const; // [ifood] cafile: an extra trusted CA, for tests against a local server
    // A volume that is not a number is the full one; one out of range is brought into it.
    ConfiguracaoAlerta ifoodAlerta() const;

    // Throws ConfiguracaoAusente for a key neither file gives, ConfiguracaoInvalida for a port
    // that is not a number from 1 to 65535.
    ConfiguracaoEmail email() const;
    // [suporte]: where the remote-support package comes from and what it must be. A key of
    // arquivo.ini, even a blank one, wins over the same key of defaults.ini.
    QString suporteUrl() const;        // [suporte] url
    QString suporteSha256() const;     // [suporte] sha256: blank until the maker publishes one
    QString suporteExecutavel() const; // [suporte] executavel: the tool's file name in the package
    QString suporteCaFile() const;     // [suporte] cafile: extra trusted CAs (PEM)

    // Server, port, role, password and sslmode, without a database. Throws as senhaBanco() and
    // sslMode().
    ConnectionSettings conexaoServidor() const;

    // The folder given; empty: the files are looked up.
    QString folder() const { return m_folder; }
    QString filePath() const { return m_arquivo; }
    QString defaultsPath() const { return m_defaults; }

    // A value of defaults.ini in `folder` (empty: the one AppFiles finds), the suite's shared
    // values; never blank: a missing file or key, or a blank value, throws ConfiguracaoAusente.
    static QString padrao(const QString& folder, const QString& section, const QString& key);

private:
    QString ler(const QString& section, const QString& key, const QString& fallback) const;
    // arquivo.ini's value when it has the key, else padrao()'s.
    QString lerOuPadrao(const QString& section, const QString& key) const;
    QString lerSuporte(const QString& key) const;
    QString valorPadrao(const QString& section, const QString& key) const;

    QString m_folder;
    QString m_arquivo;
    QString m_defaults;
};
