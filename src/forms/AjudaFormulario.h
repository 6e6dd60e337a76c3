#pragma once

class QWidget;

// Small helpers every standard window calls.

// Shows the buttons' hints (their function keys) on the form, also while it is not active.
void HabilitaDicas(QWidget* form);

// After a module's windows are gone: gives memory back to the system where it can, then lets
// the application handle the events that piled up meanwhile.
void LiberaMemoria();

// The "Suporte" buttons: the maker's remote-support tool is not part of this installation,
// and the user is told so.
void ChamaSuporte();
