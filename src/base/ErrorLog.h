#pragma once

#include <QDateTime>
#include <QLocale>
#include <QMutex>
#include <QString>
#include <functional>
#include <optional>

// The error log: <folder>/<name>.log, plus the "LOG" folder the entries' picture paths point
// into. One process-wide instance; safe from any thread.
class ErrorLog
{
public:
    using Clock = std::function<QDateTime()>;

    static ErrorLog& instance();

    // Empty (the default): AppFiles::logFolder().
    void setDirectory(const QString& directory);
    // Empty (the default): the executable's file name without its extension.
    void setBaseName(const QString& baseName);
    // Unset (the default): the application's default locale at the time of writing.
    void setLocale(const QLocale& locale);
    // Unset (the default): the current local time.
    void setClock(Clock clock);
    // Also writes each entry as one line to standard error (a program without windows).
    void setEchoToStandardError(bool echo);
    // Back to the defaults above.
    void reset();

    QString directory() const;
    QString filePath() const;

    // Appends one entry. When the file cannot be written, says why on standard error and
    // answers false; never throws.
    bool write(const QString& modulo, const QString& tabela, const QString& mensagem, const QString& funcao);

    // Short date and long time of the locale, without the time zone.
    static QString dateTimeText(const QDateTime& when, const QLocale& locale);
    // The date-time text made safe for a file name: "/" and ":" become "-", blanks "_".
    static QString fileStamp(const QString& dateTimeText);
    // The eight CR LF lines of one entry, framed by separators.
    static QString formatEntry(const QString& dateTimeText, const QString& fotoPath, const QString& modulo,
                               const QString& tabela, const QString& funcao, const QString& mensagem);

private:
    ErrorLog() = default;
    QString directoryLocked() const;
    QString filePathLocked() const;

    mutable QMutex m_mutex;
    QString m_directory;
    QString m_baseName;
    std::optional<QLocale> m_locale;
    Clock m_clock;
    bool m_echo = false;
};
