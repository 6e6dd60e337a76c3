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
// The search button beside a tax-regime lookup; its window's "Novo" and "Alterar" lead to the register.
void Pesquisa(TDBLookupComboBoxC* lookup);
// The search window alone, as the "Cadastros" menu opens it.
void ChamaPesquisa();
// The lookup's entries, by name.
void Lista(TDBLookupComboBoxC* lookup);

} // namespace UCRegime_Tributario
