#pragma once

#include "platform/data/Connection.h"

#include <QString>

// The throwaway server that the test script started (QV_TEST_PG* variables). A test run
// without it aborts: a database test must never pass by skipping itself.
ConnectionSettings testServerSettings(const QString& database = {});

// A company database of its own for one test suite, cloned from a template that the
// test run built once, and dropped again when the object goes.
class TestDatabase
{
public:
    enum class Template {
        Empty,         // an empty database
        Base,          // the suite's base tables, as the suite's installer leaves them
        Current,       // base tables brought to the program's schema version
        CurrentLatin1, // the same in a database whose encoding is LATIN1
    };

    explicit TestDatabase(Template from = Template::Base, const QString& tag = {});
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& name() const { return m_name; }
    ConnectionSettings settings() const { return testServerSettings(m_name); }

    static QString templateName(Template t);

private:
    QString m_name;
};
