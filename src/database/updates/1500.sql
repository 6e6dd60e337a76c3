alter table configuracao2 add column if not exists exibircodalternativoapedidorapido boolean default false;
