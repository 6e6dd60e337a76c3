create table if not exists historicoregistro (
  codhistoricoregistro serial,
  codfuncionario integer,
  datahora timestamp without time zone,
  modulo varchar(100) default '',
  tabelabanco varchar(100) default '',
  codregistro integer,
  sequenciaregistro integer,
  informacoes text,
  tipoalteracao varchar(50) default '',
  constraint pkhistoricoregistro primary key (codhistoricoregistro)
);
alter table historicoregistro add constraint fkhistoricoregistro_funcionario
  foreign key (codfuncionario) references funcionario (codfuncionario);
create index if not exists idx_historicoregistro_codregistro on historicoregistro (codregistro);
create index if not exists idx_historicoregistro_codfuncionario on historicoregistro (codfuncionario);
create index if not exists idx_historicoregistro_modulo on historicoregistro (modulo);
create index if not exists idx_historicoregistro_sequenciaregistro on historicoregistro (sequenciaregistro);
create index if not exists idx_historicoregistro_tabelabanco on historicoregistro (tabelabanco);
create index if not exists idx_historicoregistro_tipoalteracao on historicoregistro (tipoalteracao);
create table if not exists permissaofuncionario (
  codpermissaofuncionario serial,
  codfuncionario integer,
  modulo varchar(150) default '',
  campooperacao varchar(150) default '',
  tipo varchar(50) default '',
  caption varchar(150) default '',
  habilitado boolean default true,
  constraint pkpermissaofuncionario primary key (codpermissaofuncionario)
);
alter table permissaofuncionario add constraint fkpermissaofuncionario_funcionario
  foreign key (codfuncionario) references funcionario (codfuncionario) on update cascade on delete cascade;
create index if not exists idx_permissaofuncionario_codfuncionario on permissaofuncionario (codfuncionario);
create index if not exists idx_permissaofuncionario_codpermissaofuncionario on permissaofuncionario (codpermissaofuncionario);
create index if not exists idx_permissaofuncionario_modulo on permissaofuncionario (modulo);
