/*
 * Orders the iFood status codes into steps, so that a row's status only moves forward, and tells
 * codes that have a step from the other known codes and from unknown ones.
 */
#include "ifood/StatusPedido.h"

#include <QStringList>
#include <iterator>

namespace {

// The step of a status code; 0 for any other code.
int etapa(const QString& code)
{
    // Codes sharing a step do not replace each other: SPE then RTP keeps SPE; CON and CAN share
    // the last step.
    static const QStringList etapas[] = {
        {QStringLiteral("PLC")}, {QStringLiteral("CFM")},
        {QStringLiteral("SPS")}, {QStringLiteral("SPE"), QStringLiteral("RTP")},
        {QStringLiteral("DSP")}, {QStringLiteral("CON"), QStringLiteral("CAN")},
    };
    for (int i = 0; i < int(std::size(etapas)); ++i)
        if (etapas[i].contains(code))
            return i + 1;
    return 0;
}

bool finalizado(const QString& code)
{
    return code == QLatin1String("CON") || code == QLatin1String("CAN");
}

} // namespace

bool CodigoDeStatus(const QString& code)
{
    return etapa(code) > 0;
}

// PLC to CFM advances (step 1 to 2) but DSP to CFM does not; a row whose code has no step takes
// any status; CAN replaces any unfinished step; after CON or CAN nothing changes.
bool StatusAvanca(const QString& atual, const QString& novo)
{
    if (!CodigoDeStatus(novo) || finalizado(atual))
        return false;
    if (!CodigoDeStatus(atual) || novo == QLatin1String("CAN"))
        return true;
    return etapa(novo) > etapa(atual);
}

// Codes taken without a status step, so they are not logged as unknown.
bool CodigoConhecido(const QString& code)
{
    static const QStringList outros{QStringLiteral("CAR"), QStringLiteral("CARF"), QStringLiteral("HSD"),
                                    QStringLiteral("HSS")};
    return CodigoDeStatus(code) || outros.contains(code);
}
