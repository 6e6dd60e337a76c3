#pragma once

#include "database/DescricaoModulo.h"

// What the Cidade module is: its table, key, columns, lookup, history and list.
const DescricaoModulo& DescricaoCidade();
