/*
 * Runs the create tool: it parses the arguments using the folder of defaults.ini, then prints
 * either the help or the success line to stdout and exits 0. A ToolError or DbError is printed to
 * stderr instead, with exit code 2.
 */
#include "CreateArguments.h"
#include "CreateCompanyDatabase.h"
#include "ToolError.h"
#include "platform/os/AppFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvane-db"));
    try {
        const CreateRequest request = parseCreateArguments(QCoreApplication::arguments(),
                                                           QFileInfo(AppFiles::defaultsIniPath()).path());
        const QString out = request.helpRequested ? request.helpText : createCompanyDatabase(request) + '\n';
        std::fputs(out.toLocal8Bit().constData(), stdout);
        return 0;
    } catch (const ToolError& e) {
        // simplified() folds multi-line server messages onto the single stderr line.
        std::fprintf(stderr, "quorvane-db: %s\n", e.message().simplified().toLocal8Bit().constData());
    } catch (const DbError& e) {
        std::fprintf(stderr, "quorvane-db: %s\n", e.message().simplified().toLocal8Bit().constData());
    }
    return 2;
}
