#pragma once

#include <QString>

// Logs each settings file beside the program that was left out as untrusted (AppFiles), so that
// someone wondering why it has no effect finds the reason. Called once at start-up.
void GravaArquivosIgnorados(const QString& modulo);
