#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What `quorvane-relatorio CODIGO --saida ARQUIVO.pdf [--banco NOME] [--filtro CAMPO=VALOR]...` asks.
struct PedidoRelatorio
{
    bool ajuda = false;
    QString textoAjuda;
    int codigo = 0;
    QString saida;                          // absolute path of the PDF
    QString banco;                          // empty: [bd] nome of arquivo.ini
    QList<QPair<QString, QString>> filtros; // field -> value, in the order given
};

// Throws ToolError with one line for anything it cannot use.
PedidoRelatorio LeArgumentosRelatorio(const QStringList& argumentos);
