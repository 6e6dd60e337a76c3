#pragma once

// Pure text work on SQL: names that may be built into it and its ":name" parameters.

#include <QString>
#include <QStringList>

// Whether a name may be built into SQL text: [a-z_][a-z0-9_]*.
bool isPlainIdentifier(const QString& name);

// The ":name" parameters of a statement, in order of first use, each spelling once. Text in
// quotes, comments and "::" casts is skipped.
QStringList scanParamNames(const QString& sql);
// The statement with each ":name" turned into "$n" (names in order of first use, returned in
// order) and its comments dropped, ready for positional binding.
QString toPositionalParams(const QString& sql, QStringList& order);
