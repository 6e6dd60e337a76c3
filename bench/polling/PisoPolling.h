#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QUrl>

// The least that one polling cycle's work can cost: the same requests made one after the other
// by a bare client (events, the details of each new order, the acknowledgement) and the row of
// each order of the batch written once, with its last event's codes, by one prepared statement,
// without the data layer.
struct ResultadoPiso
{
    int eventos = 0;
    int requisicoes = 0;
    int escritas = 0;
    double httpMs = 0; // waiting for the answers
    double sqlMs = 0;  // running the statements
};

// Throws std::runtime_error when a request or a statement fails.
ResultadoPiso ExecutaPiso(const QUrl& base, const QString& tokenAcesso, const QString& loja,
                          const ConnectionSettings& banco);
