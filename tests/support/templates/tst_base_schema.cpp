/*
 * Checks what the base template and the schema helpers leave in a database, each test on a fresh
 * TestDatabase clone, so rows and tables made by one test never reach another. The helpers in the
 * anonymous namespace read back through a Connection: count and tableExists return one scalar, and
 * firstRow maps the first result row by column name. Each data-driven slot pairs a _data function
 * that adds rows with a test slot that QFETCHes one row. QTest runs the slot once per row, each
 * time on a new clone.
 */
#include "TestDatabase.h"
#include "database/schema/BaseSchema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {
// The company record as the program reads it: both joins are inner joins.
const QString kTabEmitente = QStringLiteral(
    "SELECT e.codemitente, e.razaosocial, e.cnpjcpf, c.nomecidade, c.uf, c.codigomunicipio, r.nomeregime "
    "FROM emitente e INNER JOIN cidade c ON c.codcidade = e.codcidade "
    "INNER JOIN regimetributario r ON r.codregime = e.codregime");

// Splices the table name into the query text, since a table name cannot be a bound value.
int count(Connection& c, const QString& table)
{
    // Table names come from the test's own constants.
    return c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt();
}

// to_regclass gives null for a name that resolves to no relation instead of raising an error, so a
// missing table reads as false without aborting the session.
bool tableExists(Connection& c, const QString& table)
{
    return !c.scalar(QStringLiteral("SELECT to_regclass(:t)::text"), {{QStringLiteral("t"), table}}).isNull();
}

// Runs raw SQL on the connection's QSqlDatabase and returns only the first row, keyed by column
// name. A query with no rows gives an empty map, so every value read from it is invalid. A failing
// query throws DbError.
QVariantMap firstRow(Connection& c, const QString& sql)
{
    QSqlQuery q(c.database());
    if (!q.exec(sql))
        throw DbError::fromSqlError(q.lastError());
    QVariantMap row;
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i), q.value(i));
    }
    return row;
}
} // namespace

// Every test slot builds its own TestDatabase, by default a clone of the base template, and drops
// it when the slot returns.
class TestBaseSchema : public QObject
{
    Q_OBJECT

private slots:
    // Eighteen rows: the nine tables the installer creates must exist, and nine tables of the
    // program must not. Each row is named after its table.
    void baseTemplateHasOnlyTheSuiteTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("exists");
        for (const char* t : {"configuracao", "configuracao2", "configuracaonfce", "dadospaf", "funcionario",
                              "emitente", "cidade", "regimetributario", "entrega"})
            QTest::newRow(t) << QString::fromLatin1(t) << true;
        // The program's own tables come from its update scripts, never from the installer.
        for (const char* t :
             {"integracao", "polling", "operacaoadm", "historicoregistro", "permissaofuncionario",
              "configuracaoformulario", "ordenacao", "ordenacaocampo", "relatorio"})
            QTest::newRow(t) << QString::fromLatin1(t) << false;
    }
    void baseTemplateHasOnlyTheSuiteTables()
    {
        QFETCH(QString, table);
        QFETCH(bool, exists);
        TestDatabase db;
        Connection c(db.settings());
        QCOMPARE(tableExists(c, table), exists);
    }

    void baseTemplateRows()
    {
        TestDatabase db;
        Connection c(db.settings());
        // Configuration tables hold exactly one row each, while the company, city, regime and
        // delivery tables start empty.
        for (const char* single : {"configuracao", "configuracao2", "configuracaonfce", "dadospaf"})
            QVERIFY2(count(c, QString::fromLatin1(single)) == 1, single);
        for (const char* empty : {"cidade", "regimetributario", "emitente", "entrega"})
            QVERIFY2(count(c, QString::fromLatin1(empty)) == 0, empty);
        // No update script has run yet: an empty version, not null and not "0".
        QCOMPARE(c.scalar(QStringLiteral("SELECT versaobanco FROM configuracao")).toString(), QString());
        // The comparison above cannot tell NULL from '', because a null value also converts to an
        // empty QString; hence the IS NULL check.
        QVERIFY(!c.scalar(QStringLiteral("SELECT versaobanco IS NULL FROM configuracao")).toBool());
        QCOMPARE(c.scalar(QStringLiteral("SELECT retaguardausacartaosenhaadm FROM configuracao2")).toBool(),
                 false);

        // count(*) OVER () puts the total row count into every row, so one query checks both that
        // there is a single employee and what that employee holds.
        const QVariantMap admin =
            firstRow(c, QStringLiteral("SELECT count(*) OVER () AS n, nome, usuario, senha, "
                                       "administrador FROM funcionario"));
        QCOMPARE(admin.value(QStringLiteral("n")).toInt(), 1);
        QCOMPARE(admin.value(QStringLiteral("usuario")).toString(), QStringLiteral("admin"));
        QCOMPARE(admin.value(QStringLiteral("senha")).toString(), QStringLiteral("admin"));
        QCOMPARE(admin.value(QStringLiteral("administrador")).toBool(), true);
    }

    // Each row names table.column and the exact type as format_type prints it, declared lengths
    // included.
    void columnTypes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        const auto row = [](const char* t, const char* c, const char* type) {
            QTest::addRow("%s.%s", t, c)
                << QString::fromLatin1(t) << QString::fromLatin1(c) << QString::fromLatin1(type);
        };
        row("configuracao", "versaobanco", "character varying(20)");
        row("configuracao", "pdvprefixocartao", "character varying(30)");
        row("configuracao2", "retaguardausacartaosenhaadm", "boolean");
        row("dadospaf", "versao", "character varying(45)");
        row("funcionario", "usuario", "character varying(20)");
        row("funcionario", "senha", "character varying(20)");
        row("funcionario", "nome", "character varying(41)");
        row("funcionario", "datanascimento", "date");
        row("funcionario", "administrador", "boolean");
        row("emitente", "razaosocial", "character varying(60)");
        row("emitente", "celular", "character varying(15)");
        row("emitente", "cnpjcpf", "character varying(18)");
        row("emitente", "cei", "character varying(12)");
        row("emitente", "farmacia", "boolean");
        row("cidade", "nomecidade", "character varying(41)");
        row("cidade", "uf", "character(2)");
        row("cidade", "codigomunicipio", "integer");
        row("cidade", "regiao", "character varying(50)");
        row("regimetributario", "nomeregime", "character varying(41)");
        row("regimetributario", "aliquota", "double precision");
        row("entrega", "codentrega", "integer");
    }
    void columnTypes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, type);
        TestDatabase db;
        Connection c(db.settings());
        // format_type with atttypmod prints the declared length, e.g. character varying(20).
        // attisdropped excludes columns dropped earlier.
        QCOMPARE(
            c.scalar(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                    "WHERE attrelid = to_regclass(:t) AND attname = :c AND NOT attisdropped"),
                     {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
                .toString(),
            type);
    }

    void programColumnsAreLeftToTheUpdate_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("entrega.codpolling") << "entrega"
                                            << "codpolling";
        QTest::newRow("configuracao2.exibircodalternativoapedidorapido")
            << "configuracao2"
            << "exibircodalternativoapedidorapido";
    }
    void programColumnsAreLeftToTheUpdate()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestDatabase db;
        Connection c(db.settings());
        // Relies on scalar returning an invalid QVariant when the query yields no row; a present
        // column would yield 1.
        QVERIFY(!c.scalar(QStringLiteral("SELECT 1 FROM information_schema.columns "
                                         "WHERE table_name = :t AND column_name = :c"),
                          {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
                     .isValid());
    }

    void keySequences_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const auto& [t, k] :
             {std::pair{"cidade", "codcidade"}, std::pair{"regimetributario", "codregime"},
              std::pair{"emitente", "codemitente"}, std::pair{"funcionario", "codfuncionario"},
              std::pair{"configuracao", "codconfiguracao"}, std::pair{"entrega", "codentrega"}})
            QTest::newRow(t) << QString::fromLatin1(t) << QString::fromLatin1(k);
    }
    // Checks two things per row: the column's serial sequence is named table_column_seq in public,
    // e.g. public.cidade_codcidade_seq for cidade and codcidade, and the table's primary key is
    // that same column.
    void keySequences()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        TestDatabase db;
        Connection c(db.settings());
        // Other programs of the suite name the sequences directly (nextval('cidade_codcidade_seq')).
        QCOMPARE(c.scalar(QStringLiteral("SELECT pg_get_serial_sequence(:t, :c)"),
                          {{QStringLiteral("t"), table}, {QStringLiteral("c"), column}})
                     .toString(),
                 QStringLiteral("public.%1_%2_seq").arg(table, column));
        // Reads the column of the table's primary-key index through pg_index and pg_attribute.
        QCOMPARE(c.scalar(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a "
                                         "ON a.attrelid = i.indrelid AND a.attnum = ANY (i.indkey) "
                                         "WHERE i.indrelid = to_regclass(:t) AND i.indisprimary"),
                          {{QStringLiteral("t"), table}})
                     .toString(),
                 column);
    }

    // The VALUES text is spliced into the INSERT, and :cidade and :regime take the keys of the
    // rows the test inserts first.
    void companyNeedsExistingCityAndRegime_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("unknown city") << "(999, :regime)";
        QTest::newRow("unknown regime") << "(:cidade, 999)";
        // A null city passes a foreign key, so this row can only be refused by a NOT NULL rule on
        // codcidade.
        QTest::newRow("no city") << "(null, :regime)";
    }
    void companyNeedsExistingCityAndRegime()
    {
        QFETCH(QString, values);
        TestDatabase db;
        Connection c(db.settings());
        // One valid city and one valid regime, so each row breaks exactly one of the two
        // references.
        const int cidade = c.scalar(QStringLiteral("INSERT INTO cidade (nomecidade) VALUES ('X') "
                                                   "RETURNING codcidade"))
                               .toInt();
        const int regime = c.scalar(QStringLiteral("INSERT INTO regimetributario (nomeregime) VALUES ('Y') "
                                                   "RETURNING codregime"))
                               .toInt();
        // Only the placeholders that occur in the row's text are bound.
        QVariantMap params;
        if (values.contains(QLatin1String(":cidade")))
            params.insert(QStringLiteral("cidade"), cidade);
        if (values.contains(QLatin1String(":regime")))
            params.insert(QStringLiteral("regime"), regime);
        try {
            c.exec(QStringLiteral("INSERT INTO emitente (codcidade, codregime) VALUES %1").arg(values),
                   params);
            QFAIL("a company without a valid city or regime was stored");
        } catch (const DbError& e) {
            // 23503 is foreign_key_violation and 23502 is not_null_violation. When neither
            // matches, the failure message shows the state and the text.
            QVERIFY2(e.sqlState() == QLatin1String("23503") || e.sqlState() == QLatin1String("23502"),
                     qPrintable(e.sqlState() + QLatin1Char(' ') + e.message()));
        }
    }

    // Uses the empty template so that createBaseSchema runs on a database with no tables of its
    // own.
    void createBaseSchemaIsAllOrNothing()
    {
        TestDatabase db(TestDatabase::Template::Empty);
        Connection c(db.settings());
        // A table in the way makes the script fail after most tables were created.
        c.exec(QStringLiteral("CREATE TABLE entrega (x integer)"));
        try {
            createBaseSchema(c);
            QFAIL("created over an existing table");
        } catch (const DbError& e) {
            // 42P07 is duplicate_table: the existing entrega stops the script.
            QCOMPARE(e.sqlState(), QStringLiteral("42P07"));
        }
        // cidade and funcionario are absent, so nothing the failed run created was kept.
        QVERIFY(!tableExists(c, QStringLiteral("cidade")));
        QVERIFY(!tableExists(c, QStringLiteral("funcionario")));
        // The session is usable again, outside any transaction.
        c.exec(QStringLiteral("DROP TABLE entrega"));
        // A second run on the cleaned database succeeds and seeds the single configuracao row.
        createBaseSchema(c);
        QCOMPARE(count(c, QStringLiteral("configuracao")), 1);
    }

    void createEmployeeReturnsItsKey()
    {
        TestDatabase db;
        Connection c(db.settings());
        // The password carries a single quote, which would break the insert if it were spliced
        // into SQL unescaped.
        const int cod = createEmployee(c, QStringLiteral("CAIXA"), QStringLiteral("caixa"),
                                       QStringLiteral("Ab'1"), false);
        QVERIFY(cod > 0);
        // The literal doubles the quote, as SQL requires. Finding the row by that password proves
        // the quote was stored as typed.
        const QVariantMap row = firstRow(
            c, QStringLiteral("SELECT codfuncionario, administrador FROM funcionario WHERE senha = 'Ab''1'"));
        QCOMPARE(row.value(QStringLiteral("codfuncionario")).toInt(), cod);
        QCOMPARE(row.value(QStringLiteral("administrador")).toBool(), false);
    }

    void demoCompanyJoinsItsCityAndRegime()
    {
        TestDatabase db;
        Connection c(db.settings());
        const int cod = createDemoCompany(c);
        // kTabEmitente uses inner joins, so a company whose city or regime row is missing returns
        // no row, and every value below then reads as empty or zero.
        const QVariantMap row = firstRow(c, kTabEmitente);
        QCOMPARE(row.value(QStringLiteral("codemitente")).toInt(), cod);
        QCOMPARE(row.value(QStringLiteral("nomecidade")).toString(), QStringLiteral("São Paulo"));
        QCOMPARE(row.value(QStringLiteral("uf")).toString(), QStringLiteral("SP"));
        QCOMPARE(row.value(QStringLiteral("codigomunicipio")).toInt(), 3550308);
        QCOMPARE(row.value(QStringLiteral("nomeregime")).toString(), QStringLiteral("Simples Nacional"));
        QCOMPARE(row.value(QStringLiteral("cnpjcpf")).toString(), QStringLiteral("11.222.333/0001-81"));
    }

    void demoCompanyReusesAKnownCity()
    {
        TestDatabase db;
        Connection c(db.settings());
        // As after the update script that loads the municipalities.
        const int saoPaulo =
            c.scalar(QStringLiteral("INSERT INTO cidade (nomecidade, uf, codigomunicipio) "
                                    "VALUES ('São Paulo', 'SP', 3550308) RETURNING codcidade"))
                .toInt();
        // The city count stays at one and the company points at the inserted row, so
        // createDemoCompany reused it instead of adding a second São Paulo.
        createDemoCompany(c);
        QCOMPARE(count(c, QStringLiteral("cidade")), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT codcidade FROM emitente")).toInt(), saoPaulo);
    }
};

// Builds a main on a QCoreApplication, with no GUI, that runs every private slot of
// TestBaseSchema.
QTEST_GUILESS_MAIN(TestBaseSchema)
#include "tst_base_schema.moc"
