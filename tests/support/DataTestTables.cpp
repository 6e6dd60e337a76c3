/*
 * Creates and fills small tables for the data-layer tests. createDataTestTables builds the schema
 * in a single multi-statement exec. seedDataTestTables truncates all four tables, restarting their
 * sequences, and inserts fixed rows, so keys are the same in every test. openCities returns an
 * open query over the cities in key order, which the caller then owns.
 */
#include "DataTestTables.h"

#include "platform/data/Connection.h"

void createDataTestTables(Connection& c)
{
    // emitente references cidade and regimetributario, so those two are created before it in the
    // same batch.
    c.exec(QStringLiteral(
        "create table regimetributario (codregime serial primary key, nomeregime varchar(41) not null);"
        "create table cidade (codcidade serial primary key, nomecidade varchar(41) not null, uf char(2),"
        " codigomunicipio integer, constraint cidade_nome_uf unique (nomecidade, uf));"
        "create table emitente (codemitente serial primary key,"
        " codcidade integer not null references cidade, codregime integer not null references "
        "regimetributario,"
        " razaosocial varchar(60), nomefantasia varchar(41), cei varchar(12) default '',"
        " farmacia boolean default false);"
        "create table tipos (id serial primary key, pequeno smallint, inteiro integer, grande bigint,"
        " real8 double precision, dinheiro numeric(12,2), largo numeric(30,10), livre numeric, dia date,"
        " hora time, momento timestamp, ativo boolean, texto text, nome varchar(30), semtamanho varchar,"
        " uf char(2), dados bytea)"));
}

void seedDataTestTables(Connection& c)
{
    // Restarting identity makes keys start at 1 each time, so emitente's codcidade 3 and 2 refer
    // to the third and second cities inserted. The two "alta floresta" rows differ in case and
    // state, so the unique name-and-state constraint allows both.
    c.exec(QStringLiteral(
        "truncate emitente, cidade, regimetributario, tipos restart identity cascade;"
        "insert into regimetributario (nomeregime) values ('Simples Nacional'), ('Regime Normal');"
        "insert into cidade (nomecidade, uf, codigomunicipio) values"
        " ('Alta Floresta D''Oeste', 'RO', 1100015), ('Cuiabá', 'MT', 5103403), ('Sinop', 'MT', 5107909),"
        " ('Porto Velho', 'RO', 1100205), ('alta floresta', 'MT', 5100250);"
        "insert into emitente (codcidade, codregime, razaosocial, nomefantasia)"
        " values (3, 1, 'Quorvane Ltda', 'Quorvane'), (2, 2, 'Outra SA', 'Outra')"));
}

std::unique_ptr<Query> openCities(Connection& c, bool cached)
{
    auto q = std::make_unique<Query>(c);
    q->setSql(QStringLiteral("select codcidade, nomecidade, uf from cidade order by codcidade"));
    // With cached updates, edits presumably stay in the query until they are applied.
    q->setCachedUpdates(cached);
    q->open();
    return q;
}
