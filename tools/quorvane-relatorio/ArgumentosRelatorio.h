#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One --filtro: CAMPO=VALOR, or CAMPO[N]=VALOR for the N-th filter on that field (from 1, in the
// report's order) when it has more than one.
struct FiltroPedido
{
    QString campo;
    int ordem = 0; // 0: the only filter on the field
    QString valor;
};

// What `quorvane-relatorio CODIGO --saida ARQUIVO.pdf [--banco NOME] [--filtro CAMPO[N]=VALOR]...`
// asks.
struct PedidoRelatorio
{
    bool ajuda = false;
    QString textoAjuda;
    int codigo = 0;
    QString saida;               // absolute path of the PDF
    QString banco;               // empty: [bd] nome of arquivo.ini
    QList<FiltroPedido> filtros; // in the order given
};

// Throws ToolError with one line for anything it cannot use.
PedidoRelatorio LeArgumentosRelatorio(const QStringList& argumentos);
