-- The iFood event inbox: every event polled is stored here first and acknowledged at once; the
-- `polling` rows are written from here, in createdat order, one event per transaction. Text
-- without widths: an event is kept whole, whatever iFood sends.
create table if not exists ifood_evento (
    id text not null,
    orderid text,
    merchantid text,
    code text,
    fullcode text,
    createdat timestamptz,
    saleschannel text,
    metadata text,
    recebidoem timestamptz not null default now(),
    processadoem timestamptz,
    tentativas integer not null default 0,
    erro text,
    constraint pkifood_evento primary key (id)
);
create index if not exists ifood_evento_pendentes on ifood_evento (createdat, recebidoem, id)
    where processadoem is null;
create index if not exists ifood_evento_processadoem on ifood_evento (processadoem);
-- The integration's health, one row per store, written by the program that polls it.
create table if not exists ifood_saude (
    merchantid text not null,
    ultimopolling timestamptz,
    ultimaconfirmacao timestamptz,
    ultimopedido timestamptz,
    pendentes integer not null default 0,
    pendentemaisantigo timestamptz,
    semnovastentativas integer not null default 0,
    tokenexpiraem timestamp without time zone,
    ultimo429 timestamptz,
    atualizadoem timestamptz not null default now(),
    constraint pkifood_saude primary key (merchantid)
);
