#pragma once

#include "ifood/LoteEventos.h"

#include <QList>
#include <QString>

class Connection;
class GravacaoPolling;

// The event inbox, table ifood_evento: every polled event is stored here before it is
// acknowledged, once per id however often iFood delivers it, and the `polling` rows are written
// from here. An event stays pending (processadoem null) until its processing commits; a failed
// one keeps its error and counts its tries. Throws DbError.
class CaixaEventos
{
public:
    // `ajuste` fits text to the company database's encoding.
    CaixaEventos(Connection& conexao, GravacaoPolling& ajuste);

    // Stores the batch in one transaction; an id already there is left as it is.
    void guarda(const QList<EventoIfood>& eventos);
    // Up to `limite` pending events with fewer than `tentativas` tries, in createdAt order (ties
    // by arrival, then id); the ids in `fora` are left out.
    QList<EventoIfood> pendentes(int limite, int tentativas, const QStringList& fora);
    // Marks the event processed (inside the caller's transaction).
    void processado(const QString& id);
    // Counts a failed try with its error; returns the tries so far.
    int falhou(const QString& id, const QString& erro);
    // Deletes the events processed more than `dias` days ago; returns how many.
    int limpa(int dias);

private:
    Connection& m_conexao;
    GravacaoPolling& m_ajuste;
};
