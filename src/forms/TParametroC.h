#pragma once

#include <QString>

// A value for one parameter of a window's query: the parameter's name and its value as text.
// Used when both are filled in.
struct TParametroC
{
    QString Campo;
    QString valor;
};
