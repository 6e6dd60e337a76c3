/*
 * Prints the schema update as one flushed line per call: a start line, each step's own text, and
 * an end line saying stopped or finished, depending on whether a termination signal was requested.
 */
#include "service/ConsoleProgress.h"

#include "platform/os/TerminationSignals.h"

#include <QString>

void ConsoleProgress::mostrar(int)
{
    linha(QStringLiteral("Atualizando Banco de Dados"));
}

// The text already counts the steps ("... Etapa : 3 De : 40").
void ConsoleProgress::etapa(const QString& texto, int)
{
    linha(texto);
}

void ConsoleProgress::fechar()
{
    linha(TerminationSignals::requested() ? QStringLiteral("Atualização do Banco de Dados parada")
                                          : QStringLiteral("Atualização do Banco de Dados terminada"));
}

void ConsoleProgress::linha(const QString& texto)
{
    fprintf(m_stream, "%s\n", qPrintable(texto));
    fflush(m_stream);
}
