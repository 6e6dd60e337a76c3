/*
 * Builds a whole register module for a brand table out of one description and the shared base
 * classes, then checks that it behaves as the city module does. kDescricaoMarca feeds both the
 * data module and kMarca, and kMarca feeds the controller returned by marcas(). The windows'
 * actions call back into that controller, and the controller creates the windows through its
 * factories. verificaMarca runs before a save and can refuse it. The test class creates the marca
 * table itself, then runs the list, register, search, history and delete path by keys. It also
 * checks that a refused save gives its key back to the sequence.
 */
#include "RoteiroModulo.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "database/ModuloDados.h"
#include "forms/TFCadastroPadrao.h"
#include "forms/TFHistoricoPadrao.h"
#include "forms/TFListaPadrao.h"
#include "forms/TFPesquisaPadrao.h"
#include "forms/VerificacaoCampos.h"
#include "forms/cadastro/CamposCadastro.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "forms/cadastro/ModuloDadosPadrao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>

// A module made of nothing but its own content: a brand table, its description, its checks and
// its three windows' layouts. It must behave as the city module does.
namespace {
// What the module is, said once: its data module and its controller read it.
const DescricaoModulo kDescricaoMarca{
    .nome = QStringLiteral("Marca"),
    .tabela = QStringLiteral("marca"),
    .apelido = QStringLiteral("m"),
    .chave = QStringLiteral("codmarca"),
    .colunas = QStringLiteral("m.codmarca, m.nomemarca, m.pais"),
    .rotulos = {{"codmarca", "Código"}, {"nomemarca", "Marca"}, {"pais", "País"}},
    .lookup = QStringLiteral("select m.codmarca, m.nomemarca from marca m"),
    .historico = {QStringLiteral("codmarca"), 8, QStringLiteral("Código")},
};
// Constants derived once from the description; the controller, the list and the history window
// read their module name, table and key from here.
const ConstantesModulo kMarca = DoModulo(kDescricaoMarca);

class TDMMarca : public ModuloDadosPadrao
{
    Q_OBJECT

public:
    // Holds nothing of its own: queries, sources and history all come from the base class reading
    // kDescricaoMarca.
    TDMMarca(Connection& connection, QObject* parent) : ModuloDadosPadrao(connection, kDescricaoMarca, parent)
    {}
};

// The shared data module instance, created or fetched through ModuloDados.
TDMMarca& DMMarca()
{
    return ModuloDados<TDMMarca>();
}

// Declared ahead because the windows' action lambdas below call it before its definition.
ControladorCadastro& marcas();

class TFCadastroMarca : public TFCadastroPadrao
{
    Q_OBJECT

public:
    TFCadastroMarca()
    {
        setWindowTitle(QStringLiteral("Cadastro Marca"));
        // The window edits the data module's record query, so what it shows is what the controller
        // saves.
        DSTabela->setQuery(&DMMarca().registro());
        CamposCadastro campos(PainelSuperior, DSTabela);
        codigo = campos.adiciona(QStringLiteral("Código"), QStringLiteral("codmarca"),
                                 new TDBEditC(PainelSuperior));
        nome = campos.adiciona(QStringLiteral("Marca"), QStringLiteral("nomemarca"),
                               new TDBEditC(PainelSuperior));
        // Marks the name as required for the base window's field check.
        nome->set_01Obrigatorio(true);
        pais = campos.adiciona(QStringLiteral("País"), QStringLiteral("pais"), new TDBEditC(PainelSuperior));
        // Confirm saves and closes, cancel discards, and a save before moving to another record
        // keeps the window open.
        Acoes = {.confirmar = [] { marcas().Gravar(AposGravar::Fechar); },
                 .cancelar = [] { marcas().Cancelar(); },
                 .gravaAntesDeNavegar = [] { marcas().Gravar(AposGravar::Navegar); }};
    }

    TDBEditC* codigo;
    TDBEditC* nome;
    TDBEditC* pais;
};

void historicoMarca(DataSource* lista)
{
    // Shows the history for the row selected in the given list, titled for this module.
    ChamaHistoricoModulo(kMarca, lista, DMMarca().historico(), QStringLiteral("FHistoricoMarca"),
                         QStringLiteral("Histórico Marca"));
}

class TFListaMarca : public TFListaPadrao
{
    Q_OBJECT

public:
    TFListaMarca()
    {
        setWindowTitle(QStringLiteral("Lista Marca"));
        Modulo = kMarca.modulo;
        // The grid reads the data module's list source, the same one the test counts rows in.
        DGLista->setDataSource(DMMarca().dsLista());
        Acoes = {.novo = [](DataSource* l) { marcas().Novo(l); },
                 .alterar = [](DataSource* l) { marcas().Alterar(l); },
                 .excluir = [](DataSource* l) { marcas().Excluir(l); },
                 .pesquisa = [](DataSource* l) { marcas().Pesquisa(l); },
                 .historico = historicoMarca};
    }
};

class TFPesquisaMarca : public TFPesquisaPadrao
{
    Q_OBJECT

public:
    TFPesquisaMarca()
    {
        setWindowTitle(QStringLiteral("Pesquisa Marca"));
        DSPesquisa->setQuery(&DMMarca().pesquisa());
        Acoes = {.novo = [](DataSource* l) { marcas().Novo(l); },
                 .alterar = [](DataSource* l) { marcas().Alterar(l); }};
    }
};

// A brand's name is unique within its country.
bool verificaMarca(RegisterDialog& janela)
{
    // The controller's record query, whose current field values are the row about to be saved.
    Query& r = DMMarca().registro();
    // Passes the pais field as the scope of the duplicate test, the key to leave out the row
    // itself, and the name to compare. True lets the save go on; in the test below, "ZWILLING" in
    // Alemanha matches the seeded Zwilling, code 2.
    if (TestaCampoDuplicado(kMarca.tabela, &r.fieldByName(QStringLiteral("pais")),
                            r.fieldByName(kMarca.chave), r.fieldByName(QStringLiteral("nomemarca"))))
        return true;
    // On a duplicate the name field gets focus and false stops the save, leaving the window open.
    static_cast<TFCadastroMarca&>(janela).nome->setFocus();
    return false;
}

ControladorCadastro& marcas()
{
    // A function-local static, built on the first call and reused after it, so every window's
    // actions reach the same controller.
    static ControladorCadastro c({.constantes = kMarca,
                                  .dados = [] { DMMarca(); },
                                  .registro = []() -> Query& { return DMMarca().registro(); },
                                  .janela = [] { return new TFCadastroMarca; },
                                  .lista = [] { return new TFListaMarca; },
                                  .pesquisa = [] { return new TFPesquisaMarca; },
                                  .verificacao = verificaMarca});
    return c;
}
} // namespace

class TestModuloModelo : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    QString historicos()
    {
        return banco(QStringLiteral("select string_agg(tipoalteracao, ',' order by codhistoricoregistro)"
                                    " from historicoregistro where modulo = 'Marca'"))
            .toString();
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // The test owns this table; the serial key gives the three seeded brands codes 1 to 3, so
        // a new brand draws 4.
        banco(QStringLiteral("create table marca (codmarca serial primary key,"
                             " nomemarca varchar(40) not null, pais varchar(20));"
                             "insert into marca (nomemarca, pais) values ('Tramontina', 'Brasil'),"
                             " ('Zwilling', 'Alemanha'), ('Victorinox', 'Suíça')"));
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void listRegisterSearchHistoryAndDelete()
    {
        ScriptedDialogs dialogs;
        respostasRoteiro(dialogs);
        QStringList passos;
        NextModal<TFListaMarca> listaMarcas([&](TFListaMarca& lista) {
            passos << QStringLiteral("lista:%1").arg(lista.DGLista->query()->recordCount());
            percorreLista(lista,
                          {.colunaNome = QStringLiteral("nomemarca"),
                           .novo = QStringLiteral("Wusthof"),
                           .digita =
                               [&](TFCadastroPadrao& janela) {
                                   auto& j = static_cast<TFCadastroMarca&>(janela);
                                   // The key is read before anything is typed, so "codigo:4" shows
                                   // that the register window drew the next sequence value on
                                   // opening.
                                   passos << QStringLiteral("codigo:") + j.codigo->text();
                                   QTest::keyClicks(j.nome, QStringLiteral("Wusthof"));
                                   QTest::keyClick(j.nome, Qt::Key_Return);
                                   QTest::keyClicks(j.pais, QStringLiteral("Alemanha"));
                                   QTest::keyClick(j.pais, Qt::Key_F9);
                               },
                           .pesquisa = QStringLiteral("vic")},
                          passos);
            QTest::keyClick(lista.DGLista, Qt::Key_F9);
        });
        marcas().ChamaLista();
        // Proves the callback ran at all; without it an empty passos would only fail on the
        // comparison.
        QVERIFY(listaMarcas.ran());
        QCOMPARE(passos, QStringList({"lista:3", "codigo:4", "nova:Wusthof", "achada:Victorinox",
                                      "historico:Histórico Marca:1", "restam:3"}));
        QCOMPARE(banco(QStringLiteral("select count(*) from marca where nomemarca = 'Wusthof'")).toInt(), 0);
        QCOMPARE(historicos(), QStringLiteral("Inserção,Exclusão"));
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Operação realizada com sucesso!", "Deseja Excluir O Registro Selecionado?"}));
        // The deleted brand held the last key drawn: it is given back.
        QCOMPARE(banco(QStringLiteral("select nextval('marca_codmarca_seq')")).toInt(), 4);
        // The nextval above consumed 4, so the sequence is put back to 3 for the next test to draw
        // 4 again.
        banco(QStringLiteral("select setval('marca_codmarca_seq', 3)"));
    }

    void theModulesCheckStopsTheSaveAndTheKeyIsGivenBack()
    {
        ScriptedDialogs dialogs;
        // Two alerts are answered: the duplicate message and the cancellation.
        dialogs.answerAlerta(true).answerAlerta(true);
        NextModal<TFCadastroMarca> cadastro([](TFCadastroMarca& j) {
            QTest::keyClicks(j.nome, QStringLiteral("ZWILLING"));
            QTest::keyClick(j.nome, Qt::Key_Return);
            QTest::keyClicks(j.pais, QStringLiteral("Alemanha"));
            QTest::keyClick(j.pais, Qt::Key_F9);
            // The window is still open and focus is on the name because verificaMarca refused the
            // save.
            QVERIFY(j.isVisible());
            QCOMPARE(j.focusWidget(), j.nome);
            // F10 cancels the register window, which raises the cancellation alert.
            QTest::keyClick(&j, Qt::Key_F10);
        });
        // Novo is given the list source, so its query is opened first.
        DMMarca().lista().open();
        marcas().Novo(DMMarca().dsLista());
        QVERIFY(cadastro.ran());
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Marca ZWILLING já Informado no Código 2", "Operação Cancelada Com Sucesso!"}));
        QCOMPARE(banco(QStringLiteral("select count(*) from marca")).toInt(), 3);
        // Four again: the key drawn for the refused brand went back to the sequence.
        QCOMPARE(banco(QStringLiteral("select nextval('marca_codmarca_seq')")).toInt(), 4);
    }
};

QTEST_MAIN(TestModuloModelo)
#include "tst_modulomodelo.moc"
