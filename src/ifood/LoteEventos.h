#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One event of a polling answer, as the inbox keeps it.
struct EventoIfood
{
    QString id;
    QString orderId;
    QString merchantId;
    QString code;
    QString fullCode;
    QDateTime createdAt; // UTC; invalid when missing or unreadable
    QString salesChannel;
    QString metadata; // the metadata object as compact JSON text, empty when absent
};

// A polling answer read for the inbox: the events it holds, the ids to acknowledge (every id
// seen, repeated ones included, in the order received) and what could not be read, one text per
// problem, with the part of the answer it is about.
struct LoteEventos
{
    QList<EventoIfood> eventos;
    QStringList confirmar;
    QStringList problemas;
};

// Reads a polling answer. Never throws: an answer that is not JSON gives nothing to store nor to
// acknowledge; one that is not a list, and elements without an id, are problems acknowledged as
// far as they carry an id.
LoteEventos LeLoteEventos(const QByteArray& corpo);

// The acknowledgement body: [{"id": ...}, ...].
QByteArray CorpoConfirmacao(const QStringList& ids);
