#pragma once

#include <QString>

// The logged-in employee: the open row of QFuncionarioLogado. Both throw DbError while nobody
// is logged in, so that nothing is written in the name of employee 0.
int CodFuncionarioLogado();
QString NomeFuncionarioLogado();
