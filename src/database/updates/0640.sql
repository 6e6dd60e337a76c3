create table if not exists executavel (
  codexecutavel serial,
  nome varchar(50),
  exe bytea,
  data timestamp,
  pausar boolean default false,
  constraint pkexecutavel primary key (codexecutavel)
);
