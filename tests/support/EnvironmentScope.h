#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable (a null value: removes it) for the life of the object, then
// puts back what was there.
class EnvironmentScope
{
public:
    EnvironmentScope(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name))
    {
        m_was = qEnvironmentVariableIsSet(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentScope()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
    bool m_was = false;
};
