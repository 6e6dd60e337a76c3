// Opens the field-control demonstration on a company database: the one of [bd] nome in the
// arquivo.ini the program finds (AppFiles), or the one named on the command line.
#include "DemoControles.h"
#include "database/ArquivoIni.h"
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        const ArquivoIni ini;
        ConnectionSettings settings = ini.conexaoServidor();
        settings.database = argc > 1 ? QString::fromLocal8Bit(argv[1]) : ini.nomeBanco();
        settings.applicationName = QStringLiteral("quorvane-controls-demo");
        Connection connection(settings);
        DemoControles demo(connection);
        demo.show();
        return app.exec();
    } catch (const ConfiguracaoAusente& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.mensagem()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
