#include "forms/AjudaFormulario.h"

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

bool FinalizaProcesso(const QString& nome)
{
    return terminateUserProcesses(nome).lastResult;
}
