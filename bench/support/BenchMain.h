#pragma once

#include <functional>

// Runs a benchmark's body and turns what it throws into a line on standard error, named after
// the benchmark, and exit status 2. A failure of the benchmark itself is a std::runtime_error.
int runBenchmark(const char* name, const std::function<int()>& body);
