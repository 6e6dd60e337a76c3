#include "forms/AjudaFormulario.h"

#include "base/uFuncoesUteis.h"
#include "platform/os/MemoryTrim.h"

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
    ExibeAlerta(QStringLiteral("O Suporte Remoto Não Está Instalado Neste Computador!"), TAPressioneESC);
}
