-- One row per iFood order: the polling cycle looks orders up by orderid.
create unique index if not exists uqpolling_orderid on polling (orderid);
