#pragma once

class QString;
class QWidget;

// Small helpers every standard window calls.

// Shows the buttons' hints (their function keys) on the form, also while it is not active.
void HabilitaDicas(QWidget* form);

// After a module's windows are gone: gives memory back to the system where it can, then lets
// the application handle the events that piled up meanwhile.
void LiberaMemoria();

// Ends the current user's processes whose executable is named `nome` (letter case ignored).
// True when the last of them was ended; false when none had that name.
bool FinalizaProcesso(const QString& nome);
