#pragma once

#include <QString>

// Renames `from` over `to` in one step: `to` names the new file at once, and a symbolic link
// found at `to` is replaced, never followed. Both in one folder. False with `error` set when not.
bool replaceFile(const QString& from, const QString& to, QString* error = nullptr);
