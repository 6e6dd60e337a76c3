// Builds the template databases that the database tests clone with CREATE DATABASE ... TEMPLATE.

#include "TestDatabase.h"
#include "database/TDMAtualizacao.h"
#include "database/schema/BaseSchema.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

namespace {
using Builder = std::function<void(Connection&)>;

QString checkedName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!pattern.match(name).hasMatch())
        throw DbError(QStringLiteral("invalid template name: %1").arg(name));
    return name;
}

// (Re)creates database `name` from template0 and lets `build` fill it. A template whose build
// fails is dropped, so no test clones half of one.
// `latin1`: a company database of a suite installed with a LATIN1 server, as older ones were.
void makeTemplate(const QString& name, const Builder& build, bool latin1 = false)
{
    const QString db = checkedName(name);
    Connection server(testServerSettings());
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
    server.exec(
        QStringLiteral("CREATE DATABASE %1 %2 TEMPLATE template0")
            .arg(db, latin1 ? QStringLiteral("ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C'") : QString()));
    try {
        // Closed before returning: CREATE DATABASE ... TEMPLATE refuses a source in use.
        Connection connection(testServerSettings(db));
        build(connection);
    } catch (const DbError&) {
        server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db));
        throw;
    }
    std::printf("template %s ready\n", qPrintable(db));
}

// The suite's base tables with one administrator, as a fresh installation leaves them.
void buildBase(Connection& c)
{
    createBaseSchema(c);
    createEmployee(c, QStringLiteral("ADMINISTRADOR"), QStringLiteral("admin"), QStringLiteral("admin"),
                   true);
}

// A company database as the program leaves it after its first login: base tables brought
// to the last schema version, with a company recorded.
void buildCurrent(Connection& c)
{
    buildBase(c);
    TDMAtualizacao update(c.settings());
    if (update.AtualizarBanco() != ResultadoAtualizacao::Concluido)
        throw DbError(QStringLiteral("the schema update did not complete"));
    createDemoCompany(c);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    try {
        makeTemplate(TestDatabase::templateName(TestDatabase::Template::Base), buildBase);
        makeTemplate(TestDatabase::templateName(TestDatabase::Template::Current), buildCurrent);
        makeTemplate(TestDatabase::templateName(TestDatabase::Template::CurrentLatin1), buildCurrent, true);
    } catch (const DbError& e) {
        std::fprintf(stderr, "qv-make-templates: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
