/*
 * Holds the shared helpers: the median of timings, a libpq connection built from
 * ConnectionSettings, and a libpq-only timed read of every cell of a query.
 */
#include "LibpqFloor.h"

#include <algorithm>
#include <stdexcept>

// Takes the vector by value, so sorting leaves the caller's list alone. An odd count gives the
// middle value and an even count the mean of the two middle ones: {5,1,3} gives 3 and {4,1,3,2}
// gives 2.5.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

LibpqSession connectLibpq(const ConnectionSettings& s)
{
    // The pointers in `values` point into these byte arrays, so the arrays must stay alive through
    // PQconnectdbParams.
    const QByteArray host = s.host.toUtf8(), port = QByteArray::number(s.port), user = s.user.toUtf8(),
                     password = s.password.toUtf8(), dbname = s.database.toUtf8();
    const char* const keys[] = {"host", "port", "user", "password", "dbname", nullptr};
    const char* const values[] = {host.constData(),     port.constData(),   user.constData(),
                                  password.constData(), dbname.constData(), nullptr};
    // The session is closed by PQfinish even when the status check below throws.
    LibpqSession conn(PQconnectdbParams(keys, values, 0), &PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw std::runtime_error(PQerrorMessage(conn.get()));
    return conn;
}

double libpqFloor(PGconn* conn, const QByteArray& sql, long& checksum)
{
    return millis([&] {
        PGresult* res = PQexec(conn, sql.constData());
        // The message is copied into a std::string, and the result is cleared, before the throw.
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            const std::string error = PQerrorMessage(conn);
            PQclear(res);
            throw std::runtime_error(error);
        }
        const int rows = PQntuples(res), cols = PQnfields(res);
        // Adding every character into the checksum forces each value to be read in full.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                for (const char* p = PQgetvalue(res, r, c); *p; ++p)
                    checksum += *p;
        PQclear(res);
    });
}
