#include "reports/ImprimeRelatorio.h"

void ImprimeRelatorio(int, const ListaModulo&) {}
