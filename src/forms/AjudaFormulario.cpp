#include "forms/AjudaFormulario.h"

#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "forms/SuporteRemoto.h"
#include "platform/os/MemoryTrim.h"
#include "platform/os/ProcessTermination.h"

#include <QCoreApplication>
#include <QWidget>

void HabilitaDicas(QWidget* form)
{
    form->setAttribute(Qt::WA_AlwaysShowToolTips);
}

void LiberaMemoria()
{
    trimWorkingSet(); // the events are handled also when there was nothing to trim
    QCoreApplication::processEvents();
}

void ChamaSuporte()
{
    ChamaSuporte(ConfiguracaoSuporte::le(ArquivoIni(PastaModulosDados())));
}

bool FinalizaProcesso(const QString& nome)
{
    return terminateUserProcesses(nome).lastResult;
}
