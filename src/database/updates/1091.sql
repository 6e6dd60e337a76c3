create table if not exists operacaoadm (
  codoperacaoadm serial,
  formulario varchar(50),
  codusuario integer,
  dataoperacao timestamp,
  tipooperacao varchar(150),
  constraint pkoperacaoadm primary key (codoperacaoadm)
);
