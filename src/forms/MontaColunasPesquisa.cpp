/*
 * Lists a grid's visible columns in screen order, each with its field name, title and the class
 * name of its field in the grid's query. The type is empty when the grid has no query or the query
 * has no field by that name.
 */
#include "forms/MontaColunasPesquisa.h"

#include "controls/TDBGridC.h"
#include "platform/data/Query.h"

QList<ColunaPesquisa> MontaColunasPesquisa(const TDBGridC& grid)
{
    QList<ColunaPesquisa> colunas;
    const Query* q = grid.query();
    for (int ordem = 0; ordem < grid.columnCount(); ++ordem) {
        const int coluna = grid.columnAtOrder(ordem);
        // A negative index from columnAtOrder is skipped along with the hidden columns.
        if (coluna < 0 || !grid.isColumnVisible(coluna))
            continue;
        const QString campo = grid.columnField(coluna);
        const Field* f = q ? q->findField(campo) : nullptr;
        colunas << ColunaPesquisa{campo, grid.columnTitle(coluna), f ? f->className() : QString()};
    }
    return colunas;
}
