#pragma once

#include "database/DescricaoModulo.h"

// What the Ordenacao module is: its table, key, columns, lookup, history and list.
const DescricaoModulo& DescricaoOrdenacao();
