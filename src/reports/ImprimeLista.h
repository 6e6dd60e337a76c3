#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

class TDBGridC;

// Prints a list as the grid shows it: the orientation asked first ("Orientação de Impressão"),
// then the preview of "Relatório de " + `titulo`, one column per visible grid column in grid
// order with its title, width and font, the rows in the grid's order with the grid's texts, and
// "Filtro Aplicado: " + `pesquisa` + " " + `filtros` in the footer when either is given. The
// grid's controls rest while the preview is open.
void ImprimeLista(TDBGridC* grade, const QString& titulo, const QString& filtros, const QString& pesquisa);

// Makes the search windows' "Imprimir" print their list; called once at start-up.
void RegistraImpressaoLista();

// The date and time a report is printed at; tests put a fixed one.
std::function<QDateTime()>& RelogioRelatorio();

// The company's razaosocial that the title band shows; empty without a company row.
QString RazaoSocialRelatorio();
