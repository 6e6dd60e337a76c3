-- The suite's base tables, as its installer leaves a new company database.
-- This program's own tables and columns come later, from the update script list.
-- Keys: serial column "cod" + table, sequence <table>_<column>_seq, constraint "pk" + table.
-- Every statement ends with ";" at the end of a line, and ";" appears nowhere else.

CREATE TABLE cidade (
    codcidade serial NOT NULL,
    nomecidade varchar(41),
    uf char(2),
    codigomunicipio integer,
    exterior boolean DEFAULT false,
    regiao varchar(50),
    CONSTRAINT pkcidade PRIMARY KEY (codcidade)
);

CREATE TABLE regimetributario (
    codregime serial NOT NULL,
    nomeregime varchar(41),
    aliquota double precision DEFAULT 0,
    CONSTRAINT pkregimetributario PRIMARY KEY (codregime)
);

CREATE TABLE emitente (
    codemitente serial NOT NULL,
    codcidade integer NOT NULL,
    razaosocial varchar(60),
    nomefantasia varchar(41),
    responsavel varchar(41),
    cep varchar(9),
    logradouro varchar(41),
    numero varchar(10),
    complemento varchar(10),
    bairro varchar(41),
    telefone varchar(14),
    fax varchar(14),
    celular varchar(15),
    cnpjcpf varchar(18),
    inscricaoestadualrg varchar(20),
    inscricaomunicipal varchar(10),
    email varchar(100),
    site varchar(100),
    cnaeprimario varchar(20),
    cnaesecundario varchar(20),
    codregime integer NOT NULL,
    versaosistema varchar(20),
    versaobanco varchar(20),
    versaosintegra varchar(20),
    versaospedicms varchar(20),
    versaospedpiscofins varchar(20),
    versaoquorvanepdv varchar(20),
    cpfresponsavel varchar(18) DEFAULT '',
    cei varchar(12) DEFAULT '',
    farmacia boolean DEFAULT false,
    CONSTRAINT pkemitente PRIMARY KEY (codemitente),
    CONSTRAINT fkemitentecidade FOREIGN KEY (codcidade) REFERENCES cidade (codcidade),
    CONSTRAINT fkemitenteregimetributario FOREIGN KEY (codregime) REFERENCES regimetributario (codregime)
);

-- Employees; passwords are plain text, compared by the login as stored.
CREATE TABLE funcionario (
    codfuncionario serial NOT NULL,
    codcidade integer,
    nome varchar(41),
    cpf varchar(18),
    rg varchar(20),
    logradouro varchar(41),
    numero varchar(10),
    bairro varchar(41),
    cep varchar(9),
    telefone varchar(14),
    celular varchar(14),
    email varchar(100),
    datanascimento date,
    usuario varchar(20),
    senha varchar(20),
    administrador boolean DEFAULT false,
    CONSTRAINT pkfuncionario PRIMARY KEY (codfuncionario)
);

-- versaobanco: position of the last update script applied; empty until the first one runs.
CREATE TABLE configuracao (
    codconfiguracao serial NOT NULL,
    versaobanco varchar(20),
    pdvprefixocartao varchar(30),
    CONSTRAINT pkconfiguracao PRIMARY KEY (codconfiguracao)
);

CREATE TABLE configuracao2 (
    codconfiguracao2 serial NOT NULL,
    retaguardausacartaosenhaadm boolean DEFAULT false,
    CONSTRAINT pkconfiguracao2 PRIMARY KEY (codconfiguracao2)
);

CREATE TABLE configuracaonfce (
    codconfiguracaonfce serial NOT NULL,
    ambiente smallint DEFAULT 2,
    serie integer DEFAULT 1,
    idtoken varchar(6),
    csc varchar(36),
    CONSTRAINT pkconfiguracaonfce PRIMARY KEY (codconfiguracaonfce)
);

-- Version of the point-of-sale program recorded in the database.
CREATE TABLE dadospaf (
    coddadospaf serial NOT NULL,
    versao varchar(45),
    CONSTRAINT pkdadospaf PRIMARY KEY (coddadospaf)
);

CREATE TABLE entrega (
    codentrega serial NOT NULL,
    datahora timestamp without time zone,
    nomecliente varchar(60),
    telefone varchar(14),
    logradouro varchar(41),
    numero varchar(10),
    bairro varchar(41),
    codcidade integer,
    taxaentrega numeric(15, 2) DEFAULT 0,
    observacao text,
    CONSTRAINT pkentrega PRIMARY KEY (codentrega)
);

-- The settings tables hold exactly one row each.
INSERT INTO configuracao (versaobanco, pdvprefixocartao) VALUES ('', '');
INSERT INTO configuracao2 DEFAULT VALUES;
INSERT INTO configuracaonfce DEFAULT VALUES;
INSERT INTO dadospaf (versao) VALUES ('');
