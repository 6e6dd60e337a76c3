#include "shell/Inicializacao.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorvaneIntegracao"));
    return ExecutaPrograma();
}
