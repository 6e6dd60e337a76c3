#pragma once

class Connection;

// Small tables of the suite's shape for the data-layer tests: regimetributario, cidade
// (unique city name per state), emitente joined to both, and tipos with one column per type.
void createDataTestTables(Connection& c);
// Empties the tables, restarts their sequences and loads the same few rows again.
void seedDataTestTables(Connection& c);
