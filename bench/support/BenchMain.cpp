/*
 * Runs a benchmark body and turns a DbError or std::exception into a named line on standard error
 * and exit code 2.
 */
#include "BenchMain.h"

#include "platform/data/DbError.h"

#include <cstdio>

int runBenchmark(const char* name, const std::function<int()>& body)
{
    try {
        return body();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
    }
    return 2;
}
