create table if not exists relatorio (
  codrelatorio serial,
  nomerelatorio varchar(150),
  modulo varchar(150) default '',
  orientacao varchar(10) default 'Retrato',
  numerorelatorio integer,
  arquivorelatorio bytea,
  datarelatorio date,
  tabelamodulo varchar(150) default '',
  tamanhofonte integer default 10,
  zebrado boolean default true,
  constraint pkrelatorio primary key (codrelatorio)
);
create index if not exists idx_relatorio_codrelatorio on relatorio (codrelatorio);
create index if not exists idx_relatorio_modulo on relatorio (modulo);
create table if not exists relatoriocampo (
  codrelatoriocampo serial,
  codrelatorio integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  posicao integer,
  visivel boolean default false,
  largura double precision default 0,
  agrupar boolean default false,
  totalizar boolean default false,
  tipocampo varchar(30) default '',
  alinhamento varchar(15) default 'Esquerda',
  formula varchar(1000) default '',
  formato varchar(25) default 'Nenhuma',
  constraint pkrelatoriocampo primary key (codrelatoriocampo)
);
create index if not exists idx_relatoriocampo_codrelatoriocampo on relatoriocampo (codrelatoriocampo);
create index if not exists idx_relatoriocampo_codrelatorio on relatoriocampo (codrelatorio);
create table if not exists relatoriofiltro (
  codrelatoriofiltro serial,
  codrelatorio integer,
  filtro varchar(150) default '',
  campo varchar(150) default '',
  caption varchar(150) default '',
  valorpadrao varchar(150) default '',
  posicao integer,
  tipocampo varchar(30) default '',
  constraint pkrelatoriofiltro primary key (codrelatoriofiltro)
);
create index if not exists idx_relatoriofiltro_codrelatoriofiltro on relatoriofiltro (codrelatoriofiltro);
create index if not exists idx_relatoriofiltro_codrelatorio on relatoriofiltro (codrelatorio);
create table if not exists relatorioordenacao (
  codrelatorioordenacao serial,
  codrelatorio integer,
  campo varchar(150) default '',
  caption varchar(150) default '',
  decrescente boolean default false,
  posicao integer,
  constraint pkrelatorioordenacao primary key (codrelatorioordenacao)
);
create index if not exists idx_relatorioordenacao_codrelatorioordenacao on relatorioordenacao (codrelatorioordenacao);
create index if not exists idx_relatorioordenacao_codrelatorio on relatorioordenacao (codrelatorio);
