#include "platform/os/AppFiles.h"
#include "service/ServicoIntegracao.h"
#include "shell/Inicializacao.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // No display and no platform plugin: a back-office machine, a systemd unit or a terminal.
    if (const ModoPrograma modo = ModoPedido(argc, argv); modo != ModoPrograma::Janela) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("QuorvaneIntegracao"));
        if (modo != ModoPrograma::Servico)
            return ExibeUso(modo);
        AppFiles::useServiceLocations();
        return ExecutaServico();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneIntegracao"));
    return ExecutaPrograma();
}
