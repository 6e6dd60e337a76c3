#pragma once

#include <QList>
#include <QString>

class TDBGridC;

// A column the search window's filters can be about.
struct ColunaPesquisa
{
    QString campo;   // the field name
    QString caption; // the column's title, without sort markers
    QString tipo;    // the field's class name, "TStringField", "TIntegerField", ...
    bool operator==(const ColunaPesquisa&) const = default;
};

// The grid's visible columns in the order the user sees them. Empty when none is visible.
QList<ColunaPesquisa> MontaColunasPesquisa(const TDBGridC& grid);
