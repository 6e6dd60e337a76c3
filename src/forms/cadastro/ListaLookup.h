#pragma once

#include <QString>

class DataSource;
class Query;
class TDBLookupComboBoxC;

// Fills a lookup with a module's entries: reads them again when open, opens them otherwise,
// and disables a lookup whose field is read-only.
void ListaLookup(TDBLookupComboBoxC* lookup, Query& entradas, DataSource* fonte, const QString& chave,
                 const QString& texto);
