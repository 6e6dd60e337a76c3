#pragma once

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class Connection;
class Query;

using Rotulos = std::vector<std::pair<const char*, const char*>>;

// A module's query with its columns' titles; a record query (`cadastro`) keeps its changes
// until they are applied and takes the table's defaults (its key from the sequence) on append.
// The boolean field `campoSimNao`, when named, reads "Sim" or "Não" in lists.
std::unique_ptr<Query> ConsultaModulo(Connection& connection, const QString& sql, const Rotulos& rotulos,
                                      bool cadastro, const QString& campoSimNao = {});
