#pragma once

#include <QString>
#include <stdexcept>

// A refusal of a command-line tool: reported on one line, exit status 2.
class ToolError : public std::runtime_error
{
public:
    explicit ToolError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
