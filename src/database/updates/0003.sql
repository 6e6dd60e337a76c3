create table if not exists configuracaoformulario (
  codconfiguracaoformulario serial,
  codfuncionario integer,
  formulario varchar(50) default '',
  lista bytea,
  tamanhofonte integer,
  codigoultimaordenacao integer default 0,
  constraint pkconfiguracaoformulario primary key (codconfiguracaoformulario)
);
create table if not exists configuracaoformulariolistas (
  configuracaoformulariolistas serial,
  codconfiguracaoformulario integer,
  nomelista varchar(100),
  lista bytea,
  tamanhofonte integer,
  ordenacao varchar(50),
  constraint pkconfiguracaoformulariolistas primary key (configuracaoformulariolistas)
);
alter table configuracaoformulariolistas add constraint fkconfiguracaoformulariolistas_formulario
  foreign key (codconfiguracaoformulario) references configuracaoformulario (codconfiguracaoformulario);
create table if not exists ordenacao (
  codordenacao serial,
  modulo varchar(150) default '',
  nomeordenacao varchar(200) default '',
  posicionainiciolista boolean default false,
  tipo varchar(30) default 'ordenacao',
  constraint pkordenacao primary key (codordenacao)
);
create index if not exists idx_ordenacao_codordenacao on ordenacao (codordenacao);
create index if not exists idx_ordenacao_modulo on ordenacao (modulo);
create table if not exists ordenacaocampo (
  codordenacaocampo serial,
  codordenacao integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  decrescente boolean default false,
  posicao integer,
  condicao varchar(10) default '',
  condicaovalor varchar(150) default '',
  constraint pkordenacaocampo primary key (codordenacaocampo)
);
alter table ordenacaocampo add constraint fkordenacaocampo_ordenacao
  foreign key (codordenacao) references ordenacao (codordenacao) on update no action on delete no action;
create index if not exists idx_ordenacaocampo_codordenacao on ordenacaocampo (codordenacao);
create index if not exists idx_ordenacaocampo_codordenacaocampo on ordenacaocampo (codordenacaocampo);
