#pragma once

#include "ifood/pedido/JsonLeitura.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <optional>
#include <stdexcept>

// An owning list of model parts built from a JSON array, the common base of TiItens,
// TiOpcoes and TiPagamentos. Elements are held by value and released with the list.
template <class Tipo> class TiLista
{
public:
    // Builds one element from each array element, in order. Fails (nullopt, message in *error)
    // when an element is not an object or its part fails. No array at all: use TiLista().
    static std::optional<TiLista> fromJson(const QJsonArray& vJson, QString* error = nullptr)
    {
        return JsonLeitura::protegido(error, [&] {
            TiLista lista;
            lista.lerElementos(vJson, "");
            return lista;
        });
    }

    // Builds one element from `vJson` and appends it. Returns the new element, valid until the
    // list next changes, or nullptr (list unchanged, message in *error) when it fails.
    Tipo* New(const QJsonObject& vJson, QString* error = nullptr)
    {
        std::optional<Tipo> elemento = Tipo::fromJson(vJson, error);
        if (!elemento)
            return nullptr;
        m_elementos.append(std::move(*elemento));
        return &m_elementos.last();
    }

    void Add(Tipo elemento) { m_elementos.append(std::move(elemento)); }

    // Element at `index` (from 0); std::out_of_range outside 0..Count()-1.
    const Tipo& GetObject(qsizetype index) const { return m_elementos.at(verificado(index)); }
    Tipo& GetObject(qsizetype index) { return m_elementos[verificado(index)]; }
    const Tipo& Item(qsizetype index) const { return GetObject(index); }
    const Tipo& operator[](qsizetype index) const { return GetObject(index); }

    qsizetype Count() const { return m_elementos.size(); }
    bool isEmpty() const { return m_elementos.isEmpty(); }
    auto begin() const { return m_elementos.cbegin(); }
    auto end() const { return m_elementos.cend(); }

protected:
    // Appends one element per array element; raises JsonLeitura::ErroJson on the first failure.
    void lerElementos(const QJsonArray& vJson, const char* nomeLista)
    {
        m_elementos.reserve(m_elementos.size() + vJson.size());
        for (const QJsonValue& elemento : vJson)
            Add(JsonLeitura::construir<Tipo>(JsonLeitura::elementoObjeto(elemento, nomeLista)));
    }

private:
    qsizetype verificado(qsizetype index) const
    {
        if (index < 0 || index >= m_elementos.size())
            throw std::out_of_range("TiLista: posição fora da lista");
        return index;
    }

    QList<Tipo> m_elementos;
};
