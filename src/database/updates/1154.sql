alter table configuracao2 add column if not exists integracao_dinheiro integer;
alter table configuracao2 add column if not exists integracao_credito integer;
alter table configuracao2 add column if not exists integracao_debito integer;
alter table configuracao2 add column if not exists integracao_refeicao integer;
alter table configuracao2 add column if not exists integracao_alimentacao integer;
alter table configuracao2 add column if not exists integracao_giftcard integer;
alter table configuracao2 add column if not exists integracao_carteiradigital integer;
alter table configuracao2 add column if not exists integracao_pix integer;
alter table configuracao2 add column if not exists integracao_outros integer;
alter table configuracao2 add column if not exists integracao_online integer;
create table if not exists polling (
  codpolling serial,
  codentrega integer,
  code varchar(30),
  fullcode varchar(30),
  orderid varchar(100),
  pedido text,
  displayid varchar(100),
  datahorapedido timestamp without time zone,
  tipo varchar(30),
  agendado boolean default false,
  datahoraagendamento timestamp without time zone,
  previsaoentrega timestamp without time zone,
  status varchar(30),
  constraint pkpolling primary key (codpolling)
);
create table if not exists integracao (
  codintegracao serial,
  if_usercode varchar(50),
  if_authorizationcodeverifier varchar(200),
  if_authorizationcode varchar(200),
  if_accesstoken varchar(2000),
  if_refreshtoken varchar(2000),
  if_expiresin timestamp without time zone,
  if_merchantid varchar(100),
  if_nomeloja varchar(150),
  statusloja text,
  constraint pkintegracao primary key (codintegracao)
);
alter table entrega add column if not exists codpolling integer;
