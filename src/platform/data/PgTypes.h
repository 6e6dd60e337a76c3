#pragma once

// PostgreSQL's built-in type oids (pg_type.h) that the data layer reads.
namespace PgType {
enum : int {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Regproc = 24,
    Text = 25,
    Oid = 26,
    Xid = 28,
    Cid = 29,
    Json = 114,
    Float4 = 700,
    Float8 = 701,
    Abstime = 702,
    Reltime = 703,
    Money = 790,
    Varchar = 1043,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    Timestamptz = 1184,
    Timetz = 1266,
    Bit = 1560,
    Varbit = 1562,
    Numeric = 1700,
    Void = 2278,
    Jsonb = 3802,
};
} // namespace PgType
