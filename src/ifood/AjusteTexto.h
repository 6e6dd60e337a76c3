#pragma once

#include <QString>
#include <functional>

// Whether the company database's encoding holds a character (a Unicode code point above ASCII).
using GuardaCaractere = std::function<bool(char32_t)>;

// `texto` as a column can take it. Each character that `guarda` refuses, and NUL and a lone
// surrogate, which no database holds, is written as \uXXXX, one escape per UTF-16 unit as JSON
// writes them (so text that was JSON stays JSON). Then the result is cut to `largura` characters
// (0: no limit), between characters, never inside one nor inside an escape. ASCII is held by every
// server encoding and is never asked about.
QString AjustaTexto(const QString& texto, int largura, const GuardaCaractere& guarda);
