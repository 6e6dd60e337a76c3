alter table configuracaoformulariolistas alter column ordenacao type varchar(255);
