#pragma once

#include "platform/data/Query.h"

#include <memory>

class Connection;

// Small tables of the suite's shape for the data-layer tests: regimetributario, cidade
// (unique city name per state), emitente joined to both, and tipos with one column per type.
void createDataTestTables(Connection& c);
// Empties the tables, restarts their sequences and loads the same few rows again.
void seedDataTestTables(Connection& c);
// The cities in key order, open, with or without cached updates.
std::unique_ptr<Query> openCities(Connection& c, bool cached = true);
