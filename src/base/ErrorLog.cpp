/*
 * Keeps a process-wide error log that appends framed, timestamped entries to a text file. The
 * setters store overrides for folder, base name, locale, clock and echo under one mutex. write
 * holds that mutex for the whole entry: it resolves folder and path through the Locked helpers,
 * creates the LOG subfolder, builds the date text, a picture path from module and stamp, and the
 * entry text, then appends the bytes. The static formatting helpers keep no state, and failures
 * are reported through qWarning instead of exceptions.
 */
#include "base/ErrorLog.h"

#include "platform/os/AppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>

namespace {

// Seventy dashes open and close each entry.
const QString kSeparator(70, QLatin1Char('-'));
// Lines end in CR LF on every platform.
const QString kEol = QStringLiteral("\r\n");

QString executableBaseName()
{
    // Without an application object there is no executable path to ask, so a fixed name is used.
    if (!QCoreApplication::instance())
        return QStringLiteral("QuorvaneIntegracao");
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void reportFailure(const QString& what, const QString& path, const QString& reason)
{
    qWarning("GravaLogErro: %s %s%s", qPrintable(what), qPrintable(QDir::toNativeSeparators(path)),
             qPrintable(reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
}

} // namespace

ErrorLog& ErrorLog::instance()
{
    // Built on first use; C++ makes the initialisation of a function-local static thread-safe.
    static ErrorLog log;
    return log;
}

void ErrorLog::setDirectory(const QString& directory)
{
    QMutexLocker lock(&m_mutex);
    m_directory = directory;
}

void ErrorLog::setBaseName(const QString& baseName)
{
    QMutexLocker lock(&m_mutex);
    m_baseName = baseName;
}

void ErrorLog::setLocale(const QLocale& locale)
{
    QMutexLocker lock(&m_mutex);
    m_locale = locale;
}

void ErrorLog::setClock(Clock clock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(clock);
}

void ErrorLog::setEchoToStandardError(bool echo)
{
    QMutexLocker lock(&m_mutex);
    m_echo = echo;
}

// With every override cleared, each getter falls back to its default again.
void ErrorLog::reset()
{
    QMutexLocker lock(&m_mutex);
    m_echo = false;
    m_directory.clear();
    m_baseName.clear();
    m_locale.reset();
    m_clock = nullptr;
}

QString ErrorLog::directory() const
{
    QMutexLocker lock(&m_mutex);
    return directoryLocked();
}

QString ErrorLog::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return filePathLocked();
}

// The caller must already hold m_mutex. QMutex is not recursive, so calling the public directory()
// or filePath() while holding it would deadlock.
QString ErrorLog::directoryLocked() const
{
    return m_directory.isEmpty() ? AppFiles::logFolder() : m_directory;
}

QString ErrorLog::filePathLocked() const
{
    // For example, base name "Caixa" in folder "/var/log/x" gives "/var/log/x/Caixa.log".
    const QString base = m_baseName.isEmpty() ? executableBaseName() : m_baseName;
    return QDir(directoryLocked()).filePath(base + QStringLiteral(".log"));
}

QString ErrorLog::dateTimeText(const QDateTime& when, const QLocale& locale)
{
    // The suite's long time has no zone; Qt's carries one ("t").
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    // The pattern removes each standalone run of 't' and the blanks before it, so "HH:mm:ss t"
    // becomes "HH:mm:ss".
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(zone);
    return locale.toString(when,
                           locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + timeFormat.trimmed());
}

QString ErrorLog::fileStamp(const QString& dateTimeText)
{
    QString stamp = dateTimeText;
    // A text shaped "dd/MM/yyyy HH:mm:ss" becomes "dd-MM-yyyy_HH-mm-ss".
    stamp.replace(QLatin1Char('/'), QLatin1Char('-'));
    stamp.replace(QLatin1Char(' '), QLatin1Char('_'));
    stamp.replace(QLatin1Char(':'), QLatin1Char('-'));
    return stamp;
}

QString ErrorLog::formatEntry(const QString& dateTimeText, const QString& fotoPath, const QString& modulo,
                              const QString& tabela, const QString& funcao, const QString& mensagem)
{
    // The entry opens and closes with a separator, so two consecutive entries show two separator
    // lines between them.
    const QString lines[] = {
        kSeparator,
        QStringLiteral("Data / Hora : ") + dateTimeText,
        QStringLiteral("Modulo      : ") + modulo,
        QStringLiteral("Tabela      : ") + tabela,
        QStringLiteral("Função      : ") + funcao,
        QStringLiteral("Foto        : ") + fotoPath,
        QStringLiteral("Erro        : ") + mensagem,
        kSeparator,
    };
    QString entry;
    for (const QString& line : lines)
        entry += line + kEol;
    return entry;
}

bool ErrorLog::write(const QString& modulo, const QString& tabela, const QString& mensagem,
                     const QString& funcao)
{
    try {
        // One lock around the whole entry, so entries of several threads never interleave.
        QMutexLocker lock(&m_mutex);
        const QString folder = directoryLocked();
        const QString path = filePathLocked();
        const QString photoFolder = QDir(folder).filePath(QStringLiteral("LOG"));
        // mkpath also creates the log folder itself, which the .log file below needs. A failure is
        // reported but does not stop the entry.
        if (!QDir().mkpath(photoFolder))
            reportFailure(QStringLiteral("não foi possível criar a pasta"), photoFolder, QString());

        // An injected clock replaces the current time, for example to get fixed timestamps.
        const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
        // When no locale is set, the default is read at each write, so a later QLocale::setDefault
        // takes effect.
        const QString when = dateTimeText(now, m_locale.value_or(QLocale()));
        // This is only a path written into the entry; no picture file is created here. For module
        // "Caixa" it is LOG/Caixa_<stamp>.bmp in native separators.
        const QString foto =
            QDir::toNativeSeparators(photoFolder + QLatin1Char('/') + modulo + QLatin1Char('_') +
                                     fileStamp(when) + QStringLiteral(".bmp"));
        // The local 8-bit encoding: the ANSI code page on Windows, UTF-8 on our Linux machines.
        const QByteArray bytes = formatEntry(when, foto, modulo, tabela, funcao, mensagem).toLocal8Bit();

        // The echo collapses whitespace in the message so each entry is one line. It is written
        // before the file is tried, so it appears even when the file cannot be opened.
        if (m_echo)
            fprintf(
                stderr, "%s\n",
                qPrintable(QStringLiteral("%1 %2/%3: %4").arg(when, modulo, funcao, mensagem.simplified())));

        QFile file(path);
        // Append mode creates the file when it is missing.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            reportFailure(QStringLiteral("não foi possível abrir"), path, file.errorString());
            return false;
        }
        // A short write or a failed flush counts as failure. The file is closed when the QFile
        // leaves scope.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            reportFailure(QStringLiteral("não foi possível gravar"), path, file.errorString());
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        qWarning("GravaLogErro: %s", e.what());
    } catch (...) {
        qWarning("GravaLogErro: erro desconhecido");
    }
    return false;
}
