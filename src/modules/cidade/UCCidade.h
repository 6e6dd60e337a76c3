#pragma once

class DataSource;
class TDBLookupComboBoxC;

// The city module's controller: every operation on cities, in the order of events the suite
// follows. "lista" is the data source of the window the user acted in (the list's grid or the
// search window's rows).
namespace UCCidade {

void CriarDM();
// The list window of every city ("Lista" permission).
void ChamaLista();
void Novo(DataSource* lista);
void Alterar(DataSource* lista);
void Excluir(DataSource* lista);
// Run by the register window: "Confirmar" closes it after saving, navigation does not.
bool Gravar(bool fecharAposGravar);
void Cancelar();
// The lookup's entries: every city as "name - UF", keyed by codcidade. A lookup bound to a
// read-only field is disabled.
void Lista(TDBLookupComboBoxC* lookup);
// "Pesquisar" of a list: the city chosen becomes the list's current row.
void Pesquisa(DataSource* lista);
// The search button beside a city lookup.
void Pesquisa(TDBLookupComboBoxC* lookup);
// The history window of the list's current city.
void ChamaHistorico(DataSource* lista);

} // namespace UCCidade
