#include "forms/cadastro/ListaLookup.h"

#include "controls/TDBLookupComboBoxC.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"

void ListaLookup(TDBLookupComboBoxC* lookup, Query& entradas, DataSource* fonte, const QString& chave,
                 const QString& texto)
{
    // The drop-down list in the order people read it, whatever the server's collation.
    entradas.setIndexFieldNames(texto);
    if (entradas.isActive())
        entradas.refresh();
    else
        entradas.open();
    lookup->setListSource(fonte);
    lookup->setListField(texto);
    lookup->setKeyField(chave);
    const Field* campo = lookup->field();
    lookup->setEnabled(!(campo && campo->isReadOnly()));
}
