#pragma once

class DataSource;
class TDBLookupComboBoxC;

// The tax-regime module's controller, reached from its search window and the company window.
namespace UCRegime_Tributario {

void CriarDM();
void Novo(DataSource* lista);
void Alterar(DataSource* lista);
bool Gravar(bool fecharAposGravar);
void Cancelar();
// The lookup's entries, by name.
void Lista(TDBLookupComboBoxC* lookup);

} // namespace UCRegime_Tributario
