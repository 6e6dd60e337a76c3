/*
 * Collects the field names of the grid's visible columns in screen order. It hands them to the
 * query-level PesquisaFiltrarLista, together with the given data source's query, or the grid's own
 * when no data source is given. With no query at all it does nothing.
 */
#include "forms/FiltroListaGrade.h"

#include "controls/TDBGridC.h"
#include "forms/FiltroLista.h"
#include "platform/data/DataSource.h"

void PesquisaFiltrarLista(TDBGridC* grade, DataSource* lista, const QString& texto, int modo)
{
    Query* dados = lista ? lista->query() : grade->query();
    if (!dados)
        return;
    QStringList visiveis;
    for (int ordem = 0; ordem < grade->columnCount(); ++ordem) {
        const int coluna = grade->columnAtOrder(ordem);
        if (grade->isColumnVisible(coluna))
            visiveis << grade->columnField(coluna);
    }
    PesquisaFiltrarLista(*dados, visiveis, texto, modo);
}
