/*
 * Copies each grid column's field, title and shown flag into a list, lets the list overload of
 * DesabilitaCamposLista mark columns hidden, then applies that.
 */
#include "forms/PermissaoGrade.h"

#include "controls/TDBGridC.h"
#include "security/PermissaoFuncionario.h"

void DesabilitaCamposLista(const QString& modulo, TDBGridC* grade)
{
    QList<ColunaLista> colunas;
    for (int c = 0; c < grade->columnCount(); ++c)
        colunas.append({grade->columnField(c), grade->columnTitle(c), grade->isColumnVisible(c)});
    DesabilitaCamposLista(modulo, colunas);
    // Only hides: a column the list left shown, or one already hidden, is not touched.
    for (int c = 0; c < colunas.size() && c < grade->columnCount(); ++c)
        if (!colunas[c].visivel && grade->isColumnVisible(c))
            grade->setColumnVisible(c, false);
}
