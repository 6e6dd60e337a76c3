/*
 * Connects tests to the throwaway server named by the QV_TEST_PG* variables and gives each suite a
 * database of its own. testServerSettings builds connection settings from the environment and
 * aborts when no port is set. TestDatabase clones a template through an admin connection on
 * construction. It drops the database, forcing other sessions off, on destruction.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

ConnectionSettings testServerSettings(const QString& database)
{
    const QByteArray port = qgetenv("QV_TEST_PGPORT");
    if (port.isEmpty()) {
        std::fprintf(stderr, "QV_TEST_PGPORT is not set: run the tests through scripts/test\n");
        std::abort();
    }
    ConnectionSettings s;
    s.host = QString::fromLocal8Bit(qgetenv("QV_TEST_PGHOST"));
    if (s.host.isEmpty())
        s.host = QStringLiteral("127.0.0.1");
    s.port = port.toInt();
    s.user = QString::fromLocal8Bit(qgetenv("QV_TEST_PGUSER"));
    if (s.user.isEmpty())
        s.user = QStringLiteral("postgres");
    s.password = QString::fromLocal8Bit(qgetenv("QV_TEST_PGPASSWORD"));
    s.database = database;
    s.applicationName = QStringLiteral("qv-tests");
    return s;
}

QString TestDatabase::templateName(Template t)
{
    switch (t) {
    case Template::Empty:
        return QStringLiteral("template0");
    case Template::Base:
        return QStringLiteral("qv_template_base");
    case Template::Current:
        return QStringLiteral("qv_template_current");
    case Template::CurrentLatin1:
        return QStringLiteral("qv_template_current_latin1");
    }
    return {};
}

TestDatabase::TestDatabase(Template from, const QString& tag)
{
    static QAtomicInt counter;
    // Example: tag "Demo-Controles" becomes "demo_controles". Every character outside [a-z0-9_]
    // turns into '_' and the base is cut to 30 characters, so the name can be spliced into SQL as
    // it stands.
    QString base = tag.isEmpty() ? QCoreApplication::applicationName() : tag;
    base = base.toLower()
               .replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"))
               .left(30);
    // fetchAndAddRelaxed returns the previous count, so the first database of a process ends in
    // _1, e.g. qvt_demo_controles_4242_1. The process id keeps concurrent test processes from
    // clashing.
    m_name = QStringLiteral("qvt_%1_%2_%3")
                 .arg(base)
                 .arg(QCoreApplication::applicationPid())
                 .arg(counter.fetchAndAddRelaxed(1) + 1);
    Connection admin(testServerSettings());
    // Names are built here from [a-z0-9_] only; CREATE DATABASE takes no bound values.
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName(from)));
}

TestDatabase::~TestDatabase()
{
    // A destructor must not throw, so a failed drop is only reported and the database stays on the
    // server.
    try {
        Connection admin(testServerSettings());
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    } catch (const DbError& e) {
        std::fprintf(stderr, "could not drop %s: %s\n", qPrintable(m_name), e.what());
    }
}
