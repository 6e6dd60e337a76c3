#pragma once

class DataSource;

// Where a child table keeps its rows' order: the table, its key, the parent's field and the
// position field, and the number the first row takes.
struct TabelaPosicoes
{
    const char* tabela;
    const char* chave;
    const char* pai;
    int primeira = 1;
};

// Moves the list's current row one place up (passo -1) or down (+1) among the rows of its
// parent, in one transaction: the rows are read locked in the list's order (position, then
// key), the current one swaps with its neighbour by key and all are numbered from `primeira`
// on, so gaps and ties never make a move do nothing. The first row up or the last down does
// nothing. The list is read again and stays on the moved row. Errors reach the caller.
void MovePosicao(const TabelaPosicoes& t, DataSource* lista, int passo);
