#pragma once

#include <QString>

// Text from outside (a customer's name from iFood) as one plain line: control and format
// characters and line and paragraph separators become a blank, so that no newline or bidi
// override fakes a line; blanks are squeezed; more than `limite` characters
// (code points) end in "…" within the limit.
QString TextoExternoLinha(const QString& texto, int limite);

// `&`, `<` and `>` as entities, for notification servers that read their body as markup.
QString EscapaMarcacao(const QString& texto);
