#pragma once

#include <utility>

// One property of the iFood model: a getter with the system's name, a setter `set<Name>`
// and the plain field behind them. Leaves the class in its private section, so declare
// properties after the public members. An optional third argument is the field's default.
// clang-format off
#define TI_PROPRIEDADE(Tipo, Nome, ...)                                  \
public:                                                                  \
    const Tipo& Nome() const { return m_##Nome; }                        \
    void set##Nome(Tipo valor) { m_##Nome = std::move(valor); }          \
private:                                                                 \
    Tipo m_##Nome { __VA_ARGS__ }
// clang-format on
