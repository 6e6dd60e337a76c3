#pragma once

class QWidget;

// Hides the form's on-screen keyboard panels ("pnTeclado") and shrinks the form by each
// panel plus 3 pixels: in width when the keyboard sits beside the content (`direcao` true),
// in height when it sits below.
void OcultaTeclado(QWidget* form, bool direcao);
