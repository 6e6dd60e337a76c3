#pragma once

#include "ifood/IntegracaoIfood.h"

#include <QString>

// What the window shows for a stored status text: the captions, the colour of the status (empty
// for a status without one, so the labels keep theirs) and the validation blocks, each its
// title, an empty line, its subtitle and a line of 23 hyphens. Text that is not a status gives
// an empty one.
StatusLojaTela MontaStatusLojaTela(const QString& statusloja);
