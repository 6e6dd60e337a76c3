drop view if exists relprodutovenda;
drop view if exists relprodutoCOMPRA;
create table if not exists precosiguais (
  codprecosiguais serial,
  descricao varchar(100) default '',
  codprodutos text default '',
  precovenda numeric(15,4) default 0,
  datahoraalteracao timestamp without time zone,
  ativo boolean default true,
  constraint pkprecosiguais primary key (codprecosiguais)
);
create index if not exists idx_precosiguais_descricao on precosiguais (descricao);
