#pragma once

#include <QString>
#include <functional>

class TDBGridC;

// What the search window reaches in the parts of the program above the forms: the printed
// list and the sort-order editor. Their owners register them at start-up; until then the
// button or menu item stays hidden and its key does nothing.
class AcoesPesquisa
{
public:
    // "Imprimir": the grid as shown, under the module's name, with the applied filters and
    // the search text.
    using TImprimeLista = std::function<void(TDBGridC& grid, const QString& modulo, const QString& filtros,
                                             const QString& pesquisa)>;
    // Popup "Ordenação": the module's sort orders, edited for the grid.
    using TListaOrdenacao = std::function<void(const QString& modulo, TDBGridC& grid)>;

    static void registraImprimeLista(TImprimeLista acao);
    static void registraListaOrdenacao(TListaOrdenacao acao);
    static const TImprimeLista& ImprimeLista();
    static const TListaOrdenacao& ListaOrdenacao();
};
