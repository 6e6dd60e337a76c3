#pragma once

#include "database/DescricaoModulo.h"

// What the Regime_Tributario module is: its table, key, columns, lookup, history and list.
const DescricaoModulo& DescricaoRegime_Tributario();
