#pragma once

#include "SimulatorTypes.h"

#include <QList>
#include <QString>

// The ways iFood can fail to answer without saying anything about the authorization: a server
// error, a rate limit with no wait, silence past the time-out, an answer past the size cap
// (`bytesEnormes`, over the test's limit). Each for the next `vezes` requests.
struct FalhaSemResposta
{
    QString nome;
    ifoodsim::Faults falhas;
};

inline QList<FalhaSemResposta> falhasSemResposta(int vezes, qint64 bytesEnormes)
{
    ifoodsim::Faults servidor;
    servidor.errorNext = vezes;
    servidor.errorStatus = 503;
    ifoodsim::Faults limite;
    limite.tooManyNext = vezes;
    limite.retryAfterSeconds = 0;
    ifoodsim::Faults parado;
    parado.hangNext = vezes;
    ifoodsim::Faults enorme;
    enorme.oversizeNext = vezes;
    enorme.oversizeBytes = bytesEnormes;
    return {{QStringLiteral("503"), servidor},
            {QStringLiteral("429"), limite},
            {QStringLiteral("sem resposta"), parado},
            {QStringLiteral("maior que o limite"), enorme}};
}
