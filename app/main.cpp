#include "platform/os/AppFiles.h"
#include "service/ServicoIntegracao.h"
#include "shell/Inicializacao.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // No display and no platform plugin: a back-office machine or a systemd unit.
    if (ServicoPedido(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QuorvaneIntegracao"));
        AppFiles::useServiceLocations();
        return ExecutaServico();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneIntegracao"));
    return ExecutaPrograma();
}
