#pragma once

class TFEmitente;

// The company record's controller.
namespace UCEmitente {

// Opens the company window on TabEmitente: editing the company, or starting it when the
// database has none.
void ChamaEmitente();
// "Cadastros" → "Emitente": the company window for a user with the right to change it
// ("Emitente", "Alterar"); its saves are recorded in the change history.
void AlterarEmitente();
// "&Confirmar": required fields (the tax regime among them), then the save; the window closes.
// A refused save leaves the window open with the values typed.
void GravarEmitente(TFEmitente& janela);
// "C&ancelar": nothing typed is kept; a database without a company stays without one.
void FecharEmitente(TFEmitente& janela);
// Makes a login to a database without a company open the company window.
void RegistraEmitente();

} // namespace UCEmitente
