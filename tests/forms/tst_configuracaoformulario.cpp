/*
 * Checks that SalvaConfiguracaoFormulario stores, per logged-in employee and form object name,
 * each named grid's layout, font size and query sort, and that CarregaConfiguracaoFormulario
 * restores them along with the stored ordering code. SessaoListas logs CAIXA in and leaves four
 * known cities; init empties both settings tables so each test starts with nothing stored.
 * FormularioTeste builds a form named FListaTeste with two grids, DGLista and DGOutra, over
 * separate queries; tests change them, save, change again and load, reading the tables back
 * through the test's own connection. Also covered: saving twice, loading before the query opens,
 * nothing stored, an over-long sort, out-of-range font sizes, a sort on a missing field, and
 * nobody logged in.
 */
#include "ScriptedDialogs.h"
#include "SessaoListas.h"
#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "forms/ConfiguracaoFormulario.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// A form with two named grids over the cities, as a list window holds them.
struct FormularioTeste
{
    // Queries start closed so a test can load settings before calling abre.
    explicit FormularioTeste(Connection& conexao)
    {
        form.setObjectName(QStringLiteral("FListaTeste"));
        auto* layout = new QVBoxLayout(&form);
        for (int i = 0; i < 2; ++i) {
            consultas[i] = std::make_unique<Query>(conexao);
            consultas[i]->setSql(
                QStringLiteral("select codcidade, nomecidade, uf from cidade order by codcidade"));
            consultas[i]->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
            fontes[i] = std::make_unique<DataSource>(consultas[i].get());
            grades[i] = new TDBGridC(&form);
            // Object names are what the list rows are stored under, as the nomelista queries below
            // show.
            grades[i]->setObjectName(i == 0 ? QStringLiteral("DGLista") : QStringLiteral("DGOutra"));
            grades[i]->setDataSource(fontes[i].get());
            layout->addWidget(grades[i]);
        }
    }
    void abre()
    {
        for (auto& q : consultas)
            q->open();
    }

    QWidget form;
    std::unique_ptr<Query> consultas[2];
    std::unique_ptr<DataSource> fontes[2];
    // Parented to form, which deletes them; queries and data sources are owned by the unique_ptrs.
    TDBGridC* grades[2];
};
} // namespace

class TestConfiguracaoFormulario : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoListas> m_sessao;

    Connection& banco() { return m_sessao->banco(); }

    // Reads back through the test's own connection, not the application's.
    QVariant consulta(const QString& sql) { return banco().scalar(sql); }

private slots:
    void initTestCase() { m_sessao = std::make_unique<SessaoListas>(); }

    void cleanupTestCase() { m_sessao.reset(); }

    void init()
    {
        banco().exec(
            QStringLiteral("delete from configuracaoformulariolistas; delete from configuracaoformulario"));
    }

    void savedSettingsComeBackAsTheyWere()
    {
        // Forms run on the application's connection; banco() is only used to inspect and arrange
        // the tables.
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        TDBGridC& grade = *t.grades[0];
        grade.setColumnVisible(grade.columnOf(QStringLiteral("uf")), false);
        grade.moveColumn(grade.columnOf(QStringLiteral("nomecidade")), 0);
        grade.setColumnWidth(grade.columnOf(QStringLiteral("codcidade")), 123);
        grade.setColumnTitle(grade.columnOf(QStringLiteral("codcidade")), QStringLiteral("Cód."));
        QVERIFY(AplicaTamanhoFonte(&grade, 13));
        // Leading spaces and mixed case must come back exactly as set.
        t.consultas[0]->setIndexFieldNames(QStringLiteral(" nomecidade DESC , uf"));
        t.consultas[1]->setIndexFieldNames(QStringLiteral("uf ASC"));
        AplicaTamanhoFonte(t.grades[1], 7);
        const QByteArray layout = grade.saveLayout();
        const QByteArray layoutOutra = t.grades[1]->saveLayout();

        ScriptedDialogs dialogos; // nothing may be shown
        SalvaConfiguracaoFormulario(&t.form, 7);
        // Saving again updates the stored rows: one for the form, one per grid, as the counts
        // below check.
        SalvaConfiguracaoFormulario(&t.form, 7); // the same rows again, not new ones
        QCOMPARE(consulta(QStringLiteral("select count(*) from configuracaoformulario")).toInt(), 1);
        QCOMPARE(consulta(QStringLiteral("select count(*) from configuracaoformulariolistas")).toInt(), 2);
        // The form row holds the logged-in employee's code, the form name and the ordering code
        // passed in.
        QCOMPARE(
            consulta(QStringLiteral("select concat_ws('|', codfuncionario, formulario, codigoultimaordenacao)"
                                    " from configuracaoformulario"))
                .toString(),
            QStringLiteral("%1|FListaTeste|7").arg(m_sessao->caixa()));

        // Changed after the save: loading brings back what was stored.
        grade.restoreDefaultLayout();
        AplicaTamanhoFonte(&grade, 10);
        t.consultas[0]->setIndexFieldNames(QStringLiteral("codcidade"));
        t.consultas[1]->setIndexFieldNames(QString());
        AplicaTamanhoFonte(t.grades[1], 10);
        QVERIFY(grade.saveLayout() != layout);

        int codigo = -1;
        // codigo goes in as -1 and must come back as the 7 saved.
        CarregaConfiguracaoFormulario(&t.form, codigo);
        QCOMPARE(codigo, 7);
        QCOMPARE(grade.saveLayout(), layout);
        QCOMPARE(TamanhoFonte(&grade), 13);
        QCOMPARE(t.consultas[0]->indexFieldNames(), QStringLiteral(" nomecidade DESC , uf"));
        QCOMPARE(t.grades[1]->saveLayout(), layoutOutra);
        QCOMPARE(TamanhoFonte(t.grades[1]), 7);
        QCOMPARE(t.consultas[1]->indexFieldNames(), QStringLiteral("uf ASC"));
    }

    void aListNotOpenYetIsSortedWhenItOpens()
    {
        FormularioTeste antes(DMConexao().DBPostgres());
        antes.abre();
        antes.consultas[0]->setIndexFieldNames(QStringLiteral("nomecidade DESC"));
        SalvaConfiguracaoFormulario(&antes.form, 0);

        FormularioTeste depois(DMConexao().DBPostgres());
        const QByteArray padrao = depois.grades[0]->saveLayout();
        // Loading sets codigo to the stored 0, replacing the 3 passed in.
        int codigo = 3;
        CarregaConfiguracaoFormulario(&depois.form, codigo);
        QCOMPARE(codigo, 0);
        depois.abre();
        // The sort stored before opening applies when the query opens: by name descending, Sinop
        // comes first.
        QCOMPARE(depois.consultas[0]->fieldByName(QStringLiteral("nomecidade")).asString(),
                 QStringLiteral("Sinop"));
        QCOMPARE(depois.grades[0]->columnCount(), 3);
        QVERIFY(depois.grades[0]->saveLayout() != padrao);
    }

    void withoutStoredSettingsNothingChanges()
    {
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        AplicaTamanhoFonte(t.grades[0], 11);
        const QByteArray layout = t.grades[0]->saveLayout();
        // With nothing stored, codigo and the grid stay exactly as they were.
        int codigo = 5;
        CarregaConfiguracaoFormulario(&t.form, codigo);
        QCOMPARE(codigo, 5);
        QCOMPARE(t.grades[0]->saveLayout(), layout);
        QCOMPARE(TamanhoFonte(t.grades[0]), 11);
    }

    void aSortListTooLongForItsColumnIsStoredEmpty()
    {
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        QString longa = QStringLiteral(" nomecidade DESC");
        // Starts at 16 characters and adds 22 each pass: 236 is still within 255, so one more pass
        // gives 258.
        while (longa.size() <= 255)
            longa += QStringLiteral(" , uf , codcidade DESC");
        t.consultas[0]->setIndexFieldNames(longa);
        ScriptedDialogs dialogos; // logged, not shown
        SalvaConfiguracaoFormulario(&t.form, 0);
        // The too-long sort is stored empty and logged, while both list rows are still saved.
        QCOMPARE(consulta(QStringLiteral("select ordenacao from configuracaoformulariolistas "
                                         "where nomelista = 'DGLista'"))
                     .toString(),
                 QString());
        QVERIFY(m_sessao->log().contains(QStringLiteral("Ordenação da lista DGLista")));
        QCOMPARE(consulta(QStringLiteral("select count(*) from configuracaoformulariolistas")).toInt(), 2);
    }

    void storedFontSizes_data()
    {
        QTest::addColumn<QVariant>("armazenado");
        QTest::addColumn<int>("esperado");
        // Stored sizes outside kTamanhoFonteMinimo to kTamanhoFonteMaximo, or null, leave the
        // grid's 11; the bounds themselves are applied.
        QTest::newRow("none stored") << QVariant() << 11;
        QTest::newRow("zero") << QVariant(0) << 11;
        QTest::newRow("negative") << QVariant(-4) << 11;
        QTest::newRow("below the smallest") << QVariant(kTamanhoFonteMinimo - 1) << 11;
        QTest::newRow("the smallest") << QVariant(kTamanhoFonteMinimo) << kTamanhoFonteMinimo;
        QTest::newRow("the largest") << QVariant(kTamanhoFonteMaximo) << kTamanhoFonteMaximo;
        QTest::newRow("above the largest") << QVariant(500) << 11;
    }

    void storedFontSizes()
    {
        QFETCH(QVariant, armazenado);
        QFETCH(int, esperado);
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        SalvaConfiguracaoFormulario(&t.form, 0);
        banco().exec(QStringLiteral("update configuracaoformulariolistas set tamanhofonte = :t"),
                     {{QStringLiteral("t"),
                       armazenado.isValid() ? armazenado : QVariant(QMetaType::fromType<int>())}});
        // Set to 11 before loading, so a rejected stored size shows as 11 being kept.
        AplicaTamanhoFonte(t.grades[0], 11);
        int codigo = 0;
        CarregaConfiguracaoFormulario(&t.form, codigo);
        QCOMPARE(TamanhoFonte(t.grades[0]), esperado);
    }

    void aStoredSortOfAFieldTheListLostIsLeftOut()
    {
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        t.consultas[0]->setIndexFieldNames(QStringLiteral("uf"));
        SalvaConfiguracaoFormulario(&t.form, 0);
        // A field the query does not have; loading must keep the current sort, keep all four rows
        // and log it.
        banco().exec(QStringLiteral("update configuracaoformulariolistas set ordenacao = 'bairro'"));
        ScriptedDialogs dialogos;
        int codigo = 0;
        CarregaConfiguracaoFormulario(&t.form, codigo);
        QCOMPARE(t.consultas[0]->indexFieldNames(), QStringLiteral("uf"));
        QCOMPARE(t.consultas[0]->recordCount(), 4);
        QVERIFY(m_sessao->log().contains(QStringLiteral("Ordenação guardada da lista DGLista")));
    }

    void nobodyLoggedInIsReportedAndStoresNothing()
    {
        FormularioTeste t(DMConexao().DBPostgres());
        t.abre();
        // Closing the logged-in employee query leaves nobody logged in.
        DMConexao().QFuncionarioLogado().close();
        // Logs back in when the test ends, even if a check fails, since later tests need the
        // session.
        const auto volta =
            qScopeGuard([this] { m_sessao->sessao().entra(QStringLiteral("caixa"), QStringLiteral("123")); });
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        SalvaConfiguracaoFormulario(&t.form, 4);
        // One alert reports it, and no form row is stored.
        QCOMPARE(dialogos.calls().size(), 1);
        QCOMPARE(consulta(QStringLiteral("select count(*) from configuracaoformulario")).toInt(), 0);
    }
};

QTEST_MAIN(TestConfiguracaoFormulario)
#include "tst_configuracaoformulario.moc"
