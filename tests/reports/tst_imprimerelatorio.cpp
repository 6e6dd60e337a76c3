/*
 * Tests the user-defined report path from the filter dialog, through the formula evaluator and the
 * report's assembly, to the exported PDF, whose text is read back and searched line by line. Each
 * case seeds a definition into report tables that init empties. It then either drives
 * ImprimeRelatorio with NextModal hooks answering TFFiltroRelatorio and the preview, or calls
 * CarregaRelatorio, ValoresPadrao, SubstituiValorFiltro and MontaRelatorio directly, in that
 * order. The report clock is pinned, and each print writes a freshly numbered file. Several cases
 * check that text placed in values, definitions or formulas never reaches SQL and never changes
 * the tables.
 */
#include "Gestures.h"
#include "NextModal.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "SemeiaRelatorio.h"
#include "SessaoTeste.h"
#include "controls/TDataFiltroC.h"
#include "controls/TEditFiltroC.h"
#include "platform/data/Connection.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "reports/ImprimeLista.h"
#include "reports/ImprimeRelatorio.h"
#include "reports/ReportPreview.h"
#include "reports/TFFiltroRelatorio.h"
#include "reports/core/FormulaRelatorio.h"
#include "reports/core/RelatorioDefinido.h"
#include "reports/core/TDMRelatorio.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// The printed line that holds `texto`, its blanks made single.
QString linhaCom(const QString& pdf, const QString& texto)
{
    // The first line containing the text wins, so callers pick text found on one line only;
    // simplified() collapses the runs of spaces left by column alignment, and an empty string
    // means no line matched.
    for (const QString& linha : pdf.split(QLatin1Char('\n')))
        if (linha.contains(texto))
            return linha.simplified();
    return {};
}

// The cities of `todas` that the PDF prints, in the order it prints them.
QStringList cidadesImpressas(const QString& pdf)
{
    // These are the seven cities of the seeded base, the same count that tabelasIntactas expects.
    static const QStringList todas = {"Cuiabá",   "Sinop",       "Sorriso",      "Santos",
                                      "Campinas", "Porto Velho", "Alta Floresta"};
    // Each city is kept with the position of its first occurrence; sorting the pairs by position
    // gives the print order, and a city printed twice counts once.
    QList<std::pair<qsizetype, QString>> achadas;
    for (const QString& cidade : todas)
        if (const qsizetype i = pdf.indexOf(cidade); i >= 0)
            achadas.append({i, cidade});
    std::sort(achadas.begin(), achadas.end());
    QStringList ordem;
    for (const auto& [posicao, cidade] : achadas)
        ordem << cidade;
    return ordem;
}

// Builds `quantos` text filters (campo0, "Campo 0", ...), each comparing with "Igual" and having
// no default; used to size the dialog.
QList<FiltroRelatorio> filtrosDeTexto(int quantos)
{
    QList<FiltroRelatorio> filtros;
    for (int i = 0; i < quantos; ++i)
        filtros << FiltroRelatorio{QStringLiteral("campo%1").arg(i), QStringLiteral("Campo %1").arg(i),
                                   QStringLiteral("Igual"), QStringLiteral("TStringField"), QString()};
    return filtros;
}

// Replaces what an edit holds by `texto`, typed as a user does.
void redigita(QWidget* edit, const QString& texto)
{
    edit->setFocus();
    // Ctrl+A then Delete clears the edit; with an empty `texto` the edit is left blank.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    digita(edit, texto);
}

QLineEdit* editDoFiltro(TFFiltroRelatorio& janela, int i)
{
    // Returns null when the filter's field is not a QLineEdit, as with the date fields.
    return qobject_cast<QLineEdit*>(janela.Campos.at(i));
}

// A report `nome` of the cities' names, then the columns given.
RelatorioSemeado cidadesCom(const QString& nome, const QList<ColunaSemeada>& mais)
{
    RelatorioSemeado r;
    r.nomerelatorio = nome;
    // The last value orders the columns: the name comes first at 0, and the extra columns passed
    // in use 1, 2 and so on.
    r.colunas = {{QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("TStringField"), 0}};
    r.colunas += mais;
    return r;
}

// The cities' names and foundation dates (listaFundacoes), with date filters of the given
// comparisons and default values.
RelatorioSemeado fundacoes(const QString& nome, const QList<std::pair<QString, QString>>& filtros)
{
    const QString fundacao = QStringLiteral("fundacao"), titulo = QStringLiteral("Fundação");
    // Both the column and every filter use the same field and title, so the filters of one field
    // are told apart only by their order.
    RelatorioSemeado r = cidadesCom(nome, {{fundacao, titulo, QStringLiteral("TDateField"), 1}});
    for (const auto& [comparacao, valor] : filtros)
        r.filtros.append({fundacao, titulo, comparacao, QStringLiteral("TDateField"), valor});
    return r;
}

// The cities, each founded on 1 January 2026 plus its code in days.
ListaModulo listaFundacoes()
{
    // A date plus an integer gives a date: the city with code 4 is founded on the fifth day of the
    // year.
    return {QStringLiteral("select cid.codcidade, cid.nomecidade, date '2026-01-01' + cid.codcidade as "
                           "fundacao from cidade cid")};
}

// The cities' names and IBGE codes, then the columns given.
RelatorioSemeado nomesECodigos(const QString& nome, const QList<ColunaSemeada>& mais)
{
    // The IBGE code takes position 1, right after the name.
    return cidadesCom(nome,
                      QList<ColunaSemeada>{{QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE"),
                                            QStringLiteral("TIntegerField"), 1}} +
                          mais);
}
} // namespace

// Printing a user-defined report: the filter dialog, the formulas and the print itself as a user
// starts it from a list, the PDF read back.
class TestImprimeRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoRelatorios> m_base;
    // Valid only between initTestCase and cleanupTestCase, while m_base exists.
    Connection& banco() { return m_base->banco(); }
    QTemporaryDir m_pasta;
    // Counts prints so each one writes relatorio<n>.pdf; aDefinitionPrintsAsItIsDefined finds its
    // file by this counter.
    int m_impressoes = 0;

    // The module list for "Cidade" must exist, since the result is dereferenced.
    ListaModulo listaCidades() const { return *ListaDoModulo(QStringLiteral("Cidade")); }

    // Returns the code of the new definition, which ImprimeRelatorio and CarregaRelatorio take.
    int semeia(const RelatorioSemeado& r) { return SemeiaRelatorio(banco(), r); }

    // Prints `codigo` over `lista` through ImprimeRelatorio as a user does: `naJanela` answers the
    // filter dialog (none: the report must have no filters) and the preview exports the PDF and
    // closes. `texto` gets the PDF's text, empty when no preview came up.
    void imprime(int codigo, const ListaModulo& lista,
                 const std::function<void(TFFiltroRelatorio&)>& naJanela, QString& texto)
    {
        // Pre-increment makes the first file relatorio1.pdf; a new name per print means a print
        // that never reaches the preview cannot leave a stale file behind to be read.
        const QString arquivo = m_pasta.filePath(QStringLiteral("relatorio%1.pdf").arg(++m_impressoes));
        ReportPreview::chooseFile() = [arquivo](QWidget*) { return arquivo; };
        // Without naJanela no hook is armed, so a filter dialog that came up would go unanswered.
        std::optional<NextModal<TFFiltroRelatorio>> janela;
        if (naJanela)
            janela.emplace(naJanela);
        // Export comes before close, so the file exists when the preview returns.
        NextModal<ReportPreview> previa([](ReportPreview& v) {
            clica(v.BtnExportar);
            clica(v.BtnFechar);
        });
        ImprimeRelatorio(codigo, lista);
        if (janela)
            QVERIFY(janela->ran());
        // The preview did not run when ImprimeRelatorio stopped earlier, for example with no
        // report or a cancelled dialog.
        texto = previa.ran() ? pdfText(arquivo) : QString();
    }

    // The dialog confirmed as it comes up, by a click on "Confirmar".
    static void confirma(TFFiltroRelatorio& j) { clica(j.BtnConfirmar); }

    // Nothing a print did reached the tables: the cities and the definitions are all there.
    void tabelasIntactas(int definicoes)
    {
        // The seeded base holds 7 cities and one emitente.
        QCOMPARE(banco().scalar(QStringLiteral("select count(*) from cidade")).toInt(), 7);
        QCOMPARE(banco().scalar(QStringLiteral("select count(*) from relatorio")).toInt(), definicoes);
        QCOMPARE(banco().scalar(QStringLiteral("select count(*) from emitente")).toInt(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        m_base = std::make_unique<SessaoRelatorios>();
        RelogioRelatorio() = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)); };
    }

    void cleanupTestCase() { m_base.reset(); }

    void init()
    {
        // All four definition tables are emptied before each case, so the number of definitions
        // equals what that case seeds.
        banco().exec(QStringLiteral("delete from relatorio; delete from relatoriocampo; "
                                    "delete from relatoriofiltro; delete from relatorioordenacao"));
    }

    // 40 per filter from 4 and 85 more: the height, until 650 would be reached; then the width.
    void theFilterDialogGrowsWithItsFilters_data()
    {
        QTest::addColumn<int>("filtros");
        QTest::addColumn<QSize>("tamanho");
        // Height is 4 + 40·n + 85: one filter gives 129, three give 209, fourteen give 649.
        QTest::newRow("one") << 1 << QSize(230, 129);
        QTest::newRow("three") << 3 << QSize(230, 209);
        QTest::newRow("fourteen reach 649") << 14 << QSize(230, 649);
        // Fifteen filters would give 689, past 650, so the height falls back to 440 and the width
        // grows to 255.
        QTest::newRow("fifteen widen it") << 15 << QSize(255, 440);
    }

    void theFilterDialogGrowsWithItsFilters()
    {
        QFETCH(int, filtros);
        QFETCH(QSize, tamanho);
        TFFiltroRelatorio janela(filtrosDeTexto(filtros));
        NextModal<TFFiltroRelatorio> olha([&](TFFiltroRelatorio& j) {
            QCOMPARE(j.size(), tamanho);
            QCOMPARE(j.windowTitle(), QStringLiteral("Filtro Relatório"));
            // The scroll box takes all but the 56-pixel button panel at the bottom: for one
            // filter, 129 − 56 = 73.
            QCOMPARE(j.ScrollBox->geometry(), QRect(0, 0, tamanho.width(), tamanho.height() - 56));
            QCOMPARE(j.Painel->geometry(), QRect(0, tamanho.height() - 56, tamanho.width(), 56));
            QCOMPARE(j.Rotulos.constFirst()->text(), QStringLiteral("Campo 0 (Igual)"));
            // With three filters, the last label sits at 4 + 80 = 84, and its edit 16 lower, at
            // 100.
            const int y = 4 + 40 * (filtros - 1);
            QCOMPARE(j.Rotulos.constLast()->geometry(), QRect(4, y, 220, 13));
            QCOMPARE(j.Campos.constLast()->geometry(), QRect(4, y + 16, 220, 21));
            QVERIFY(j.Campos.constFirst()->hasFocus());
            // F10 cancels, so Confirmou stays false.
            QTest::keyClick(j.Campos.constFirst(), Qt::Key_F10);
        });
        janela.exec();
        QVERIFY(olha.ran());
        QVERIFY(!janela.Confirmou);
        QCOMPARE(janela.BtnConfirmar->toolTip(), QStringLiteral("F9"));
        QCOMPARE(janela.BtnCancelar->toolTip(), QStringLiteral("F10"));
        QCOMPARE(janela.BtnSuporte->toolTip(), QStringLiteral("F7"));
    }

    // F7 shows the support message and keeps the window; F9 confirms from a date edit too.
    void theFunctionKeysPressTheButtons()
    {
        QList<FiltroRelatorio> filtros = filtrosDeTexto(1);
        filtros << FiltroRelatorio{QStringLiteral("dia"), QStringLiteral("Dia"), QStringLiteral("Igual"),
                                   QStringLiteral("TDateField"), QStringLiteral("15/03/2026")};
        TFFiltroRelatorio janela(filtros);
        ScriptedDialogs dialogos;
        // The scripted alert answer lets F7's message return without a real dialog.
        dialogos.answerAlerta(true);
        NextModal<TFFiltroRelatorio> teclas([](TFFiltroRelatorio& j) {
            QTest::keyClick(j.Campos.at(0), Qt::Key_F7);
            QVERIFY(j.isVisible());
            // F9 is pressed inside the date edit, showing that the shortcut works from a non-text
            // field too.
            QTest::keyClick(j.Campos.at(1), Qt::Key_F9);
        });
        janela.exec();
        QVERIFY(teclas.ran());
        QVERIFY(janela.Confirmou);
        QCOMPARE(dialogos.alertTexts(),
                 QStringList{QStringLiteral("O Suporte Remoto Não Está Instalado Neste Computador!")});
        // Values come in filter order; the text filter had no default, so it gives an empty
        // string.
        QCOMPARE(janela.Valores(), QStringList({QString(), QStringLiteral("15/03/2026")}));
    }

    // A number filter keeps the window open on a value that is not a number, a stored default
    // included; a date filter starts at its default, or empty, and Delete empties it.
    void valuesAreCheckedWhereTheyAreTyped()
    {
        // One integer default that is not a number, a float with a decimal comma, a date default
        // for a day that does not exist, and a valid date.
        const QList<FiltroRelatorio> filtros = {
            {QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE"), QStringLiteral("Maior"),
             QStringLiteral("TIntegerField"), QStringLiteral("1 or 1=1")},
            {QStringLiteral("aliquota"), QStringLiteral("Alíquota"), QStringLiteral("Igual"),
             QStringLiteral("TFloatField"), QStringLiteral("1,5")},
            {QStringLiteral("dia"), QStringLiteral("Dia"), QStringLiteral("Maior"),
             QStringLiteral("TDateField"), QStringLiteral("31/02/2026")},
            {QStringLiteral("outro"), QStringLiteral("Outro"), QStringLiteral("Menor"),
             QStringLiteral("TDateField"), QStringLiteral("01/02/2026")},
        };
        TFFiltroRelatorio janela(filtros);
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        NextModal<TFFiltroRelatorio> digita([](TFFiltroRelatorio& j) {
            // The stored default shows as stored; it is checked only on confirm.
            QCOMPARE(editDoFiltro(j, 0)->text(), QStringLiteral("1 or 1=1"));
            QCOMPARE(static_cast<TEditFiltroC*>(j.Campos.at(0))->TipoValor, TInteiro);
            QCOMPARE(static_cast<TEditFiltroC*>(j.Campos.at(1))->TipoValor, TFloat);
            auto* dia = qobject_cast<TDataFiltroC*>(j.Campos.at(2));
            auto* outro = qobject_cast<TDataFiltroC*>(j.Campos.at(3));
            QVERIFY(dia && outro);
            QCOMPARE(dia->Texto(), QString()); // a day that does not exist
            QCOMPARE(outro->Texto(), QStringLiteral("01/02/2026"));
            // The confirm is refused: an alert appears, the window stays and focus moves to the
            // bad edit.
            clica(j.BtnConfirmar);
            QVERIFY(j.isVisible());
            QVERIFY(j.Campos.at(0)->hasFocus());
            // The integer edit drops the letter and the comma, so "12a,5" becomes "125".
            redigita(j.Campos.at(0), QStringLiteral("12a,5"));
            QCOMPARE(editDoFiltro(j, 0)->text(), QStringLiteral("125"));
            outro->setFocus();
            QTest::keyClick(outro, Qt::Key_Delete);
            QCOMPARE(outro->Texto(), QString());
            // Typed into the blank: the day first, the edit moving on by itself.
            dia->setFocus();
            // Iterating the QByteArray gives its eight characters only; the date edit supplies the
            // slashes.
            for (const char c : QByteArray("01022026"))
                QTest::keyClick(dia, c);
            QCOMPARE(dia->Texto(), QStringLiteral("01/02/2026"));
            QTest::keyClick(dia, Qt::Key_F9);
        });
        janela.exec();
        QVERIFY(digita.ran());
        QVERIFY(janela.Confirmou);
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Valor Digitado Incorretamente")});
        // "1,5" passes the float check with its decimal comma; the emptied date gives an empty
        // string.
        QCOMPARE(janela.Valores(), QStringList({QStringLiteral("125"), QStringLiteral("1,5"),
                                                QStringLiteral("01/02/2026"), QString()}));
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QVariant>("preco");
        QTest::addColumn<QVariant>("quantidade");
        QTest::addColumn<double>("valor"); // NaN: an empty cell
        QTest::addColumn<bool>("falha");   // the empty cell is a failure to log
        // NaN marks rows that expect no value; the check uses isnan because NaN never equals
        // itself.
        const double vazio = std::nan("");
        // A null of type int, so the field is typed but has no value.
        const QVariant nulo = QVariant(QMetaType::fromType<int>());
        // The decimal comma is part of the number: 2 × 1,5 = 3.
        QTest::newRow("decimal comma") << "\"Preço\" * 1,5" << QVariant(2) << QVariant(3) << 3.0 << false;
        QTest::newRow("titles in any letter case")
            << " \"PREÇO\" + \"quantidade\" " << QVariant(2.5) << QVariant(3) << 5.5 << false;
        // ((2 + 1) × (3 − 2)) / 2 = 1.5.
        QTest::newRow("nested parentheses") << "((\"Preço\" + 1) * (\"Quantidade\" - (1 + 1))) / 2"
                                            << QVariant(2) << QVariant(3) << 1.5 << false;
        QTest::newRow("a function") << "sqrt(\"Preço\" * 8)" << QVariant(2) << QVariant(3) << 4.0 << false;
        // A null field gives no value but is not a failure.
        QTest::newRow("null field") << "\"Preço\" * \"Quantidade\"" << nulo << QVariant(3) << vazio << false;
        QTest::newRow("unknown title") << "\"Desconto\" * 2" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("division by zero")
            << "\"Preço\" / (\"Quantidade\" - 3)" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("zero by zero")
            << "0 / (\"Quantidade\" - 3)" << QVariant(2) << QVariant(3) << vazio << true;
        // The comma is taken as a decimal separator, so function arguments split by a comma are
        // refused.
        QTest::newRow("comma between titles")
            << "max(\"Preço\",\"Quantidade\")" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("comma before a blank")
            << "\"Preço\" * 1, 5" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("two commas") << "\"Preço\" * 1,5,3" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("assignment") << "\"Preço\" = 5" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("comparison") << "\"Preço\" == 2" << QVariant(2) << QVariant(3) << 1.0 << false;
        // Fields are reached only through quoted titles; bare identifiers are refused.
        QTest::newRow("a field by its name") << "preco * 2" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("the variables' own names")
            << "qv_campo0 * 2" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("unclosed quote") << "\"Preço * 2" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("text after it")
            << "\"Preço\"); drop table cidade; --" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("empty") << "" << QVariant(2) << QVariant(3) << vazio << true;
        QTest::newRow("not a number")
            << "\"Preço\" * 2" << QVariant(QStringLiteral("dois")) << QVariant(3) << vazio << true;
    }

    void formulas()
    {
        QFETCH(QString, formula);
        QFETCH(QVariant, preco);
        QFETCH(QVariant, quantidade);
        QFETCH(double, valor);
        QFETCH(bool, falha);
        // Titles map to field names; campos() lists the fields the formula uses in the order
        // avalia takes their values, so each one gets preco or quantidade by name.
        FormulaRelatorio f(formula, {{QStringLiteral("Preço"), QStringLiteral("preco")},
                                     {QStringLiteral("Quantidade"), QStringLiteral("qtd")}});
        QList<QVariant> valores;
        for (const QString& campo : f.campos())
            valores << (campo == QStringLiteral("preco") ? preco : quantidade);
        QString motivo;
        const std::optional<double> v = f.avalia(valores, &motivo);
        QCOMPARE(v.has_value(), !std::isnan(valor));
        if (v)
            QCOMPARE(*v, valor);
        // A reason is written exactly when a failure is expected; the null-field row checks that
        // no value can come without one.
        QVERIFY2(motivo.isEmpty() != falha, qPrintable(motivo));
    }

    // Every feature of a definition, by the mouse: the filters' defaults confirmed, then the PDF.
    void aDefinitionPrintsAsItIsDefined()
    {
        const int codigo = semeia(RelatorioCompletoCidades());
        QString pdf;
        imprime(
            codigo, listaCidades(),
            [](TFFiltroRelatorio& j) {
                QStringList rotulos;
                for (QLabel* l : j.Rotulos)
                    rotulos << l->text();
                // Each label is the title followed by its comparison in parentheses.
                QCOMPARE(rotulos, QStringList({"UF (Diferente)", "Código IBGE (Maior ou Igual)",
                                               "Cidade (Não Contém)"}));
                // These are the stored defaults; the IBGE code filter has none.
                QCOMPARE(j.Valores(), QStringList({"RO", "", "Sorriso"}));
                confirma(j);
            },
            pdf);
        QVERIFY2(pdf.contains(QStringLiteral("Cidades por UF")), qPrintable(pdf));
        QVERIFY(pdf.contains(RazaoSocialSemeada()));
        QVERIFY(pdf.contains(QStringLiteral("13/12/2026")));
        QCOMPARE(cidadesImpressas(pdf), CidadesDoRelatorioCompleto());
        // Columns by position; the hidden one is not printed.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Milhares")),
                 QStringLiteral("UF Cidade Código IBGE Milhares Região"));
        // 3509502 / 1000 = 3509,502, printed with two decimals as 3509,50.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Campinas")),
                 QStringLiteral("SP Campinas 3509502 3509,50 Sudeste"));
        // This city's code and thousands cells print blank.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Alta Floresta")),
                 QStringLiteral("MT Alta Floresta Centro-Oeste"));
        // The totals line holds the sum of the codes and then the sum of the thousands.
        QCOMPARE(linhaCom(pdf, SomaCodigoIbgeDoRelatorioCompleto()),
                 SomaCodigoIbgeDoRelatorioCompleto() + QLatin1Char(' ') + SomaMilharesDoRelatorioCompleto());
        // The counter names the file this print just wrote; width before height shows landscape.
        QVERIFY(pdfPageSize(m_pasta.filePath(QStringLiteral("relatorio%1.pdf").arg(m_impressoes)))
                    .contains(QStringLiteral("842 x 595")));
    }

    // By the keys: values typed over the defaults narrow the rows, blanks ask for nothing.
    void theTypedValuesNarrowTheRows()
    {
        const int codigo = semeia(RelatorioCompletoCidades());
        QString pdf;
        imprime(
            codigo, listaCidades(),
            [](TFFiltroRelatorio& j) {
                // Blanking the first filter (UF, default RO) drops its condition; Tab must move
                // focus to the next field.
                redigita(j.Campos.at(0), QString());
                QTest::keyClick(j.Campos.at(0), Qt::Key_Tab);
                QVERIFY(j.Campos.at(1)->hasFocus());
                // Only codes of at least 5000000 remain, and blanking the third filter lets
                // Sorriso back in.
                digita(j.Campos.at(1), QStringLiteral("5000000"));
                redigita(j.Campos.at(2), QString());
                QTest::keyClick(j.Campos.at(2), Qt::Key_F9);
            },
            pdf);
        QCOMPARE(cidadesImpressas(pdf), QStringList({"Cuiabá", "Sinop", "Sorriso"}));
        QVERIFY(pdf.contains(QStringLiteral("15319237"))); // 5103403 + 5107909 + 5107925
    }

    // The list's own where clause and parameter stay: the filters narrow its rows only; the
    // conditions' parameter names never take the list's.
    void aListWithAWhereOfItsOwnKeepsIt()
    {
        const int codigo = semeia(RelatorioCompletoCidades());
        // The list binds its own parameter named like a filter's, yet the MT rows print, so the
        // filters' parameters never replace it; Sorriso still drops out through its default.
        const ListaModulo lista{
            QStringLiteral("select cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, "
                           "cid.regiao from cidade cid where cid.uf = :relatoriofiltro1 "
                           "order by cid.codcidade;"),
            {{QStringLiteral("relatoriofiltro1"), QStringLiteral("MT")}}};
        QString pdf;
        imprime(codigo, lista, confirma, pdf);
        QCOMPARE(cidadesImpressas(pdf), QStringList({"Alta Floresta", "Cuiabá", "Sinop"}));
    }

    // A date filter compares with a bound date; left empty it asks for nothing. Dates print as
    // DD/MM/YYYY.
    void aDateFilterComparesDates()
    {
        RelatorioSemeado r = fundacoes(QStringLiteral("Fundações"),
                                       {{QStringLiteral("Maior ou Igual"), QStringLiteral("05/01/2026")}});
        r.ordenacoes = {{QStringLiteral("fundacao"), QStringLiteral("Fundação"), true}};
        const int codigo = semeia(r);
        const ListaModulo lista = listaFundacoes();
        QString pdf;
        imprime(codigo, lista, confirma, pdf);
        // Codes 4 and up remain; the true flag orders them from latest to earliest, so Santos,
        // with code 4, prints last.
        QCOMPARE(cidadesImpressas(pdf), QStringList({"Alta Floresta", "Porto Velho", "Campinas", "Santos"}));
        QCOMPARE(linhaCom(pdf, QStringLiteral("Santos")), QStringLiteral("Santos 05/01/2026"));
        imprime(
            codigo, lista,
            [](TFFiltroRelatorio& j) {
                j.Campos.at(0)->setFocus();
                // Delete empties the date, so no condition applies and all seven cities print.
                QTest::keyClick(j.Campos.at(0), Qt::Key_Delete);
                QTest::keyClick(j.Campos.at(0), Qt::Key_F9);
            },
            pdf);
        QCOMPARE(cidadesImpressas(pdf).size(), 7);
    }

    // A calculated column left at "Nenhuma" prints as the lists show numbers: a decimal comma and
    // no binary noise, in its cells and in its sum.
    void plainNumbersPrintAsTheListsShowThem()
    {
        const RelatorioSemeado r =
            nomesECodigos(QStringLiteral("Décimos"),
                          {{QString(), QStringLiteral("Décimo"), QStringLiteral("Calculado"), 2, true, 110,
                            true, QStringLiteral("Direita"), QStringLiteral(" \"Código IBGE\" * 0,1 ")}});
        QString pdf;
        imprime(semeia(r), listaCidades(), {}, pdf);
        // 5103403 × 0,1 prints as 510340,3, with no trailing binary digits.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Cuiabá")), QStringLiteral("Cuiabá 5103403 510340,3"));
        // A whole result prints without decimals.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Santos")), QStringLiteral("Santos 3548500 354850"));
        QVERIFY2(pdf.contains(QStringLiteral("2347744,4")), qPrintable(pdf));
    }

    // Two filters on one field, a from-to pair of dates: a value given for the field alone is
    // refused with both filters named; given for the second by its place, it narrows the rows.
    void aValueForOneOfTwoFiltersNamesItsPlace()
    {
        const RelatorioSemeado r =
            fundacoes(QStringLiteral("Fundações de um período"),
                      {{QStringLiteral("Maior ou Igual"), QStringLiteral("02/01/2026")},
                       {QStringLiteral("Menor ou Igual"), QStringLiteral("06/01/2026")}});
        TDMRelatorio& dm = DMRelatorio();
        const DefinicaoRelatorio d = CarregaRelatorio(dm, semeia(r));
        QStringList valores = ValoresPadrao(d);
        // Place 0 names the field alone, and place 3 names a filter that does not exist; both are
        // refused, and the message lists both filters by their 1-based place.
        for (const int ordem : {0, 3}) {
            try {
                SubstituiValorFiltro(d, valores, QStringLiteral("fundacao"), ordem, QStringLiteral("x"));
                QFAIL("accepted");
            } catch (const std::invalid_argument& e) {
                const QString texto = QString::fromUtf8(e.what());
                QVERIFY2(texto.contains(QStringLiteral("fundacao[1] \"Maior ou Igual\"")) &&
                             texto.contains(QStringLiteral("fundacao[2] \"Menor ou Igual\"")),
                         qPrintable(texto));
            }
        }
        // The field name matches in any letter case, and place 2 is the second filter.
        SubstituiValorFiltro(d, valores, QStringLiteral("FUNDACAO"), 2, QStringLiteral("04/01/2026"));
        QCOMPARE(valores, QStringList({"02/01/2026", "04/01/2026"}));
        const auto relatorio = MontaRelatorio(dm, d, listaFundacoes(), valores, QString(), QDateTime());
        // Foundation days run from code + 1, so the range keeps codes 1 to 3; the server counts
        // the same rows.
        QCOMPARE(relatorio->linhas().rowCount(),
                 banco()
                     .scalar(QStringLiteral("select count(*) from cidade where codcidade between 1 and 3"))
                     .toInt());
    }

    // Number filters on every kind of integer and decimal column the lists hold: the rows the
    // server finds with the same comparison.
    void numberFiltersOnEveryNumberColumn_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("tipocampo");
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("condicao"); // the same comparison in SQL
        QTest::newRow("smallint") << "pequeno"
                                  << "TIntegerField"
                                  << "3"
                                  << "codcidade >= 3";
        QTest::newRow("bigint") << "grande"
                                << "TIntegerField"
                                << "5103403"
                                << "codigomunicipio >= 5103403";
        QTest::newRow("numeric") << "decimal"
                                 << "TFloatField"
                                 << "51034,03"
                                 << "codigomunicipio >= 5103403";
    }
    void numberFiltersOnEveryNumberColumn()
    {
        QFETCH(QString, campo);
        QFETCH(QString, tipocampo);
        QFETCH(QString, valor);
        QFETCH(QString, condicao);
        RelatorioSemeado r = cidadesCom(QStringLiteral("Números"), {{campo, campo, tipocampo, 1}});
        r.filtros = {{campo, campo, QStringLiteral("Maior ou Igual"), tipocampo, valor}};
        TDMRelatorio& dm = DMRelatorio();
        const DefinicaoRelatorio d = CarregaRelatorio(dm, semeia(r));
        const ListaModulo lista{
            QStringLiteral("select cid.nomecidade, cid.codcidade::smallint as pequeno, "
                           "cid.codigomunicipio::bigint as grande,"
                           " cid.codigomunicipio::numeric(12, 2) / 100 as decimal from cidade cid")};
        const auto relatorio = MontaRelatorio(dm, d, lista, ValoresPadrao(d), QString(), QDateTime());
        const int esperadas =
            banco().scalar(QStringLiteral("select count(*) from cidade where ") + condicao).toInt();
        // The filter must keep some rows but not all, or matching counts would prove nothing.
        QVERIFY(esperadas > 0 && esperadas < 7);
        QCOMPARE(relatorio->linhas().rowCount(), esperadas);
    }

    // A report ordered by a name orders it as Portuguese does, though the server runs in C.UTF-8.
    void theOrderingSortsNamesAsPortuguese()
    {
        RelatorioSemeado r = cidadesCom(QStringLiteral("Nomes"), {});
        // False orders from first to last, the opposite of the true flag used above.
        r.ordenacoes = {{QStringLiteral("nomecidade"), QStringLiteral("Cidade"), false}};
        TDMRelatorio& dm = DMRelatorio();
        const DefinicaoRelatorio d = CarregaRelatorio(dm, semeia(r));
        const ListaModulo lista{QStringLiteral(
            "select * from (values ('Óleo'), ('Abatiá'), ('Água Santa'), ('Agudo'), ('Abaíra'), ('Aceguá'))"
            " nomes(nomecidade)")};
        const auto relatorio = MontaRelatorio(dm, d, lista, {}, QString(), QDateTime());
        QStringList impressos;
        for (int i = 0; i < relatorio->linhas().rowCount(); ++i)
            impressos << relatorio->linhas().value(i, 0).toString();
        // Accents weigh less than letters: Abaíra precedes Abatiá (i before t), and Água Santa
        // precedes Agudo (s before d); byte order would send Á and Ó past every unaccented name.
        QCOMPARE(impressos, QStringList({"Abaíra", "Abatiá", "Aceguá", "Água Santa", "Agudo", "Óleo"}));
    }

    // The command's path (no window) prints the text the window prints.
    void theCorePrintsWhatTheWindowPrints()
    {
        const int codigo = semeia(RelatorioCompletoCidades());
        QString janela;
        imprime(codigo, listaCidades(), confirma, janela);

        TDMRelatorio& dm = DMRelatorio();
        const DefinicaoRelatorio d = CarregaRelatorio(dm, codigo);
        QStringList valores = ValoresPadrao(d);
        // Place 0 works here because the name has only one filter; Sorriso is the default that the
        // window confirmed, so both prints use the same values.
        SubstituiValorFiltro(d, valores, QStringLiteral("NOMECIDADE"), 0, QStringLiteral("Sorriso"));
        // The same company name and clock as the window's print make the headers match.
        const auto relatorio = MontaRelatorio(dm, d, *ListaDoModulo(d.modulo), valores, RazaoSocialSemeada(),
                                              RelogioRelatorio()());
        const ReportLayout layout(relatorio->definicao(), relatorio->linhas());
        const QString arquivo = m_pasta.filePath(QStringLiteral("nucleo.pdf"));
        QVERIFY(exportPdf(layout, arquivo));
        QCOMPARE(pdfText(arquivo), janela);

        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            SubstituiValorFiltro(d, valores, QStringLiteral("regiao"), 0, QStringLiteral("x")));
        SubstituiValorFiltro(d, valores, QStringLiteral("codigomunicipio"), 0, QStringLiteral("cinco"));
        try {
            // Number values are checked when the report is assembled, not when they are replaced.
            MontaRelatorio(dm, d, *ListaDoModulo(d.modulo), valores, QString(), QDateTime());
            QFAIL("accepted");
        } catch (const FiltroRecusado& e) {
            QCOMPARE(
                QString::fromUtf8(e.what()),
                QStringLiteral("Valor Digitado Incorretamente no filtro \"Código IBGE (Maior ou Igual)\": "
                               "\"cinco\""));
        }
        // A code with no definition throws RelatorioInexistente.
        QVERIFY_THROWS_EXCEPTION(RelatorioInexistente, CarregaRelatorio(dm, codigo + 100));
    }

    // A formula failing for a row leaves that cell empty and out of the sum; the print completes
    // and the error log gets one entry for it.
    void aFailingFormulaIsLoggedOncePerPrint()
    {
        RelatorioSemeado r = nomesECodigos(
            QStringLiteral("Fórmulas"),
            {{QString(), QStringLiteral("Inverso"), QStringLiteral("Calculado"), 2, true, 80, false,
              QStringLiteral("Direita"), QStringLiteral("1000000 / (\"Código IBGE\" - 5103403)"),
              QStringLiteral("4 Casas Decimais")},
             {QString(), QStringLiteral("Errada"), QStringLiteral("Calculado"), 3, true, 80, false,
              QStringLiteral("Direita"), QStringLiteral("\"Código\" * 2")}});
        // The rows are ordered by code, so the lines and the sum are checked on a fixed order.
        r.ordenacoes = {{QStringLiteral("codigomunicipio"), QStringLiteral("Código IBGE")}};
        const int codigo = semeia(r);
        const QString entrada = QStringLiteral("Relatório:ImprimeRelatorio");
        const qsizetype antes = m_base->sessao().ambiente().entradasDoLog().count(entrada);
        QString pdf;
        imprime(codigo, listaCidades(), {}, pdf);
        // Both formulas fail on some rows, yet the log gains exactly one entry for the whole
        // print.
        QCOMPARE(m_base->sessao().ambiente().entradasDoLog().count(entrada), antes + 1);
        QVERIFY(m_base->sessao().ambiente().log().contains(QStringLiteral("\"Errada\"")));
        // Cuiabá's code minus 5103403 is 0, so Inverso is empty; Errada names "Código", which is
        // not a title, so it is empty on every row.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Cuiabá")), QStringLiteral("Cuiabá 5103403"));
        // 1000000 / (5107909 − 5103403) = 1000000 / 4506 = 221,9263 with four places.
        QCOMPARE(linhaCom(pdf, QStringLiteral("Sinop")), QStringLiteral("Sinop 5107909 221,9263"));
        QCOMPARE(linhaCom(pdf, QStringLiteral("Alta Floresta")), QStringLiteral("Alta Floresta"));
        // 1e6/4506 + 1e6/4522 - 1e6/4003198 - 1e6/1593901 - 1e6/1554903
        QVERIFY2(pdf.contains(QStringLiteral("441,5471")), qPrintable(pdf));
    }

    void noCodeNoReport()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        QString pdf;
        // Code 0 stops before any dialog or preview and shows an alert instead.
        imprime(0, listaCidades(), {}, pdf);
        QCOMPARE(dialogos.alertTexts(),
                 QStringList{QStringLiteral("Não Existe Relatório Para Ser Impresso!")});
        QVERIFY(pdf.isEmpty());
    }

    // Cancelled by Esc or "Cancelar": nothing printed, nothing said.
    void cancellingTheFiltersPrintsNothing()
    {
        const int codigo = semeia(RelatorioCompletoCidades());
        ScriptedDialogs dialogos;
        QString pdf;
        imprime(
            codigo, listaCidades(), [](TFFiltroRelatorio& j) { QTest::keyClick(&j, Qt::Key_Escape); }, pdf);
        QVERIFY(pdf.isEmpty());
        imprime(
            codigo, listaCidades(), [](TFFiltroRelatorio& j) { clica(j.BtnCancelar); }, pdf);
        QVERIFY(pdf.isEmpty());
        // The scripted dialogs were given no answers, and no calls show that no alert was shown.
        QVERIFY(dialogos.calls().isEmpty());
    }

    // What a user types, a stored default, a stored column name or a formula never runs as SQL:
    // each either prints only what it should or stops the print with an error; every table
    // stays.
    void injectionsPrintNothingTheyShouldNot_data()
    {
        QTest::addColumn<QString>("onde");
        QTest::addColumn<QString>("carga");
        QTest::addColumn<bool>("erro");
        QTest::addColumn<QStringList>("cidades");
        const QStringList nenhuma;
        const QStringList todas = {"Cuiabá",   "Sinop",       "Sorriso",      "Santos",
                                   "Campinas", "Porto Velho", "Alta Floresta"};
        // The control row shows the filter works: a plain name prints just that city.
        QTest::newRow("plain value (control)") << "digitado"
                                               << "Sinop" << false << QStringList{"Sinop"};
        // Typed and stored values are compared as whole names, so these match no city and the
        // report prints empty.
        QTest::newRow("typed value") << "digitado"
                                     << "Sinop' or '1'='1" << false << nenhuma;
        QTest::newRow("typed statement") << "digitado"
                                         << "'; drop table cidade; --" << false << nenhuma;
        QTest::newRow("stored default") << "padrao"
                                        << "x' or 1=1 --" << false << nenhuma;
        // Names of fields that no list column has are refused on load with "não existe na lista do
        // módulo".
        QTest::newRow("filter column") << "filtro"
                                       << "nomecidade\" = \"nomecidade\" or \"1" << true << nenhuma;
        QTest::newRow("filter statement") << "filtro"
                                          << "nomecidade; drop table cidade; --" << true << nenhuma;
        QTest::newRow("printed column") << "coluna"
                                        << "nomecidade from cidade; drop table cidade; --" << true << nenhuma;
        QTest::newRow("ordering") << "ordenacao"
                                  << "uf desc, nomecidade; drop table cidade" << true << nenhuma;
        // Text after the formula makes it fail, so the Dobro cells stay empty and every city still
        // prints.
        QTest::newRow("formula") << "formula"
                                 << "\"Código\"); drop table cidade; --" << false << todas;
    }

    void injectionsPrintNothingTheyShouldNot()
    {
        QFETCH(QString, onde);
        QFETCH(QString, carga);
        QFETCH(bool, erro);
        QFETCH(QStringList, cidades);
        RelatorioSemeado r;
        r.nomerelatorio = QStringLiteral("Cargas");
        r.colunas = {
            {QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("TStringField"), 0},
            {QStringLiteral("codcidade"), QStringLiteral("Código"), QStringLiteral("TIntegerField"), 1},
            {QString(), QStringLiteral("Dobro"), QStringLiteral("Calculado"), 2, true, 80, false,
             QStringLiteral("Direita"), QStringLiteral("\"Código\" * 2")}};
        r.filtros = {{QStringLiteral("nomecidade"), QStringLiteral("Cidade"), QStringLiteral("Igual"),
                      QStringLiteral("TStringField")}};
        r.ordenacoes = {{QStringLiteral("codcidade"), QStringLiteral("Código")}};
        // `onde` picks the single place where the payload goes; the other parts stay as seeded.
        if (onde == QStringLiteral("padrao"))
            r.filtros[0].valorpadrao = carga;
        else if (onde == QStringLiteral("filtro"))
            r.filtros[0].campo = carga;
        else if (onde == QStringLiteral("coluna"))
            r.colunas[0].campo = carga;
        else if (onde == QStringLiteral("ordenacao"))
            r.ordenacoes[0].campo = carga;
        else if (onde == QStringLiteral("formula"))
            r.colunas[2].formula = carga;
        const int codigo = semeia(r);
        const auto responde = [&](TFFiltroRelatorio& j) {
            if (onde == QStringLiteral("digitado"))
                digita(j.Campos.at(0), carga);
            clica(j.BtnConfirmar);
        };
        QString pdf;
        try {
            // A refused definition throws out of imprime, so pdf stays empty and the catch checks
            // the message.
            imprime(codigo, listaCidades(), responde, pdf);
            QVERIFY(!erro);
            QVERIFY(pdf.contains(QStringLiteral("Cargas")));
        } catch (const std::exception& e) {
            QVERIFY2(erro, e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("não existe na lista do módulo")),
                     e.what());
        }
        QCOMPARE(cidadesImpressas(pdf), cidades);
        // Exactly one definition exists after init and this case's seed.
        tabelasIntactas(1);
        // Neither drawn from the database nor run: no city's code doubled.
        if (onde == QStringLiteral("formula"))
            QCOMPARE(linhaCom(pdf, QStringLiteral("Sinop")), QStringLiteral("Sinop 2"));
    }

    // A numeric default that is not a number is refused by the dialog; cancelled, nothing prints.
    void aNumberDefaultThatIsNoNumberIsRefused()
    {
        RelatorioSemeado r = RelatorioCompletoCidades();
        // The second filter, the IBGE code with "Maior ou Igual", gets a default that is not a
        // number.
        r.filtros[1].valorpadrao = QStringLiteral("0 or 1=1");
        const int codigo = semeia(r);
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        QString pdf;
        imprime(
            codigo, listaCidades(),
            [](TFFiltroRelatorio& j) {
                // F9 is refused with an alert, and the window stays open; F10 then cancels, so
                // nothing prints.
                QTest::keyClick(j.Campos.at(0), Qt::Key_F9);
                QVERIFY(j.isVisible());
                QTest::keyClick(j.Campos.at(1), Qt::Key_F10);
            },
            pdf);
        QVERIFY(pdf.isEmpty());
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Valor Digitado Incorretamente")});
        tabelasIntactas(1);
    }
};

QTEST_MAIN(TestImprimeRelatorio)
#include "tst_imprimerelatorio.moc"
