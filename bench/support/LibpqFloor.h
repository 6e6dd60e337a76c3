#pragma once

#include "platform/data/Connection.h"

#include <QElapsedTimer>
#include <libpq-fe.h>
#include <memory>
#include <vector>

// What the benchmarks share: timing, medians and their floor, libpq reading the same rows.

template <typename F> double millis(F&& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values);

using LibpqSession = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// A libpq session of its own on the benchmark's database. Throws std::runtime_error.
LibpqSession connectLibpq(const ConnectionSettings& settings);

// The floor: libpq alone runs `sql` and reads every cell of every row (added to `checksum`, so
// nothing is skipped); answers the milliseconds it took. Throws std::runtime_error.
double libpqFloor(PGconn* conn, const QByteArray& sql, long& checksum);
