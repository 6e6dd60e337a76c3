#pragma once

#include <QString>
#include <array>
#include <stdexcept>

// A value for one parameter of a list query, both as text.
struct TParametroC
{
    QString Campo; // the parameter's name
    QString valor;
};

// The parameters a list or search window hands to its query, numbered 1 to 20. An entry is
// used when both its name and its value are filled.
class TParametrosC
{
public:
    static constexpr int Quantidade = 20;

    TParametroC& operator[](int indice) { return m_itens.at(posicao(indice)); }
    const TParametroC& operator[](int indice) const { return m_itens.at(posicao(indice)); }

private:
    static size_t posicao(int indice)
    {
        if (indice < 1 || indice > Quantidade)
            throw std::out_of_range("Parametros: índice fora de 1 a 20");
        return size_t(indice - 1);
    }

    std::array<TParametroC, Quantidade> m_itens;
};
