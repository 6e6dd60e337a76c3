/*
 * Tests PermissaoFuncionario, DesabilitaCamposLista, DesabilitaCamposTabela and CaptionPermissao
 * against the permissaofuncionario table, in a session logged in as the "caixa" employee.
 * SessaoTeste opens the database and logs in once. init empties permissaofuncionario and
 * operacaoadm before each slot, so every slot seeds its own rows with permissao and reads them
 * back in insertion order through linhas. An operation or column with no row gets an allowed row
 * created. A denying row denies, and for operations the user is asked whether to call the
 * administrator through the window registered with RegistraJanelaADM. ScriptedDialogs answers
 * alerts in queued order and records them.
 */
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "platform/data/Query.h"
#include "security/PermissaoFuncionario.h"
#include "security/uADM.h"

#include <QScopeGuard>
#include <QTest>
#include <memory>

namespace {
// The exact question shown when an operation is denied.
const QString kSemPermissao =
    QStringLiteral("Usuário sem Permissão Para Esta Operação, Deseja Informar a Senha do Administrador?");
// Every seeded row uses this module; the "Cidades" rows differ by one letter and must not match
// it.
const QString kModulo = QStringLiteral("Cidade");

// Field names of the visible columns in list order, with duplicates kept.
QStringList visiveis(const QList<ColunaLista>& colunas)
{
    QStringList nomes;
    for (const ColunaLista& c : colunas)
        if (c.visivel)
            nomes << c.campo;
    return nomes;
}
} // namespace

class TestPermissaoFuncionario : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // Code of the logged "caixa" employee; permissao falls back to it and linha expects it.
    int m_caixa = 0;
    // The administrator's code; the registered admin window returns it when it frees an operation.
    int m_admin = 0;

    QString banco() const { return m_sessao->banco(); }

    // The rows of permissaofuncionario, as "user|module|name|caption|allowed|kind".
    QStringList linhas() const
    {
        // Ordering by the key gives insertion order, so new rows appear at the end and slots can
        // compare against the earlier list plus additions.
        return tableRows(banco(), QStringLiteral("select codfuncionario, modulo, campooperacao, caption, "
                                                 "habilitado, tipo from permissaofuncionario order by "
                                                 "codpermissaofuncionario"));
    }
    // The row expected when one is created allowed for the logged employee. For example,
    // linha("uf", "uf", "Cadastro") gives "<m_caixa>|Cidade|uf|uf|t|Cadastro".
    QString linha(const QString& campo, const QString& caption, const QString& tipo = QStringLiteral("Geral"))
    {
        return QStringLiteral("%1|%2|%3|%4|t|%5").arg(m_caixa).arg(kModulo, campo, caption, tipo);
    }
    // Inserts one row whose caption equals the field name, since :c is bound twice. A usuario of 0
    // means the logged employee.
    void permissao(const QString& campo, bool habilitado, const QString& tipo = QStringLiteral("Geral"),
                   int usuario = 0, const QString& modulo = kModulo)
    {
        consulta(
            banco(),
            QStringLiteral("insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo, "
                           "caption, habilitado) values (:u, :m, :c, :t, :c, :h)"),
            {{QStringLiteral("u"), usuario ? usuario : m_caixa},
             {QStringLiteral("m"), modulo},
             {QStringLiteral("c"), campo},
             {QStringLiteral("t"), tipo},
             {QStringLiteral("h"), habilitado}});
    }
    // Changes every row with that name, whatever its employee, module or kind.
    void habilita(const QString& campo, bool habilitado)
    {
        consulta(banco(),
                 QStringLiteral("update permissaofuncionario set habilitado = :h where campooperacao = :c"),
                 {{QStringLiteral("h"), habilitado}, {QStringLiteral("c"), campo}});
    }
    // Records of administrator interventions, in insertion order, as "form|type|user".
    QStringList operacoesAdm() const
    {
        return tableRows(banco(),
                         QStringLiteral("select formulario, tipooperacao, codusuario from operacaoadm "
                                        "order by codoperacaoadm"));
    }
    // A query on the application's own connection. The label "Nome ?" matches the title
    // colunasCidade gives nomecidade, so lists and registers see the same caption.
    std::unique_ptr<Query> cidades()
    {
        auto q = std::make_unique<Query>(DMConexao().DBPostgres());
        q->setSql(QStringLiteral("select codcidade, nomecidade, uf from cidade"));
        q->setCachedUpdates(true);
        q->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Nome ?"));
        q->open();
        return q;
    }
    // The city list's columns, all visible, with the same titles as the field labels.
    static QList<ColunaLista> colunasCidade()
    {
        return {{QStringLiteral("codcidade"), QStringLiteral("Código"), true},
                {QStringLiteral("nomecidade"), QStringLiteral("Nome ?"), true},
                {QStringLiteral("uf"), QStringLiteral("UF"), true}};
    }
    // Makes the server refuse every new permission row while the guard lives.
    auto recusaCriacao()
    {
        // The trigger raises an exception before each insert, so the server refuses every new
        // permission row.
        consulta(banco(),
                 QStringLiteral("create function recusa_permissao() returns trigger language plpgsql as "
                                "$$ begin raise exception 'criação de permissão recusada'; end $$; "
                                "create trigger recusa_permissao before insert on permissaofuncionario "
                                "for each row execute function recusa_permissao()"));
        // Dropping trigger and function happens when the guard dies, so the caller must keep the
        // returned guard for as long as creation should fail.
        return qScopeGuard([this] {
            consulta(banco(), QStringLiteral("drop trigger recusa_permissao on permissaofuncionario; "
                                             "drop function recusa_permissao()"));
        });
    }

private slots:
    void initTestCase()
    {
        // Logs in as "caixa"; every check runs as this employee.
        m_sessao = std::make_unique<SessaoTeste>();
        m_admin = m_sessao->administrador();
        m_caixa = m_sessao->entraComoCaixa();
    }
    void cleanupTestCase()
    {
        // Unregisters the admin window callback, which negadoPerguntaPeloAdministrador registers
        // without removing.
        RegistraJanelaADM(nullptr);
        m_sessao.reset();
    }
    void init()
    {
        // Each slot starts with no permission rows and no administrator records.
        consulta(banco(), QStringLiteral("delete from permissaofuncionario; delete from operacaoadm"));
    }

    void primeiroUsoCriaLinhaEPermite_data()
    {
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("operacao");
        // The operation codes 0 to 7 in order; each name is what the created row stores as field
        // and caption.
        const char* const operacoes[] = {"Lista",     "Novo",      "Alterar",       "Excluir",
                                         "Pesquisar", "Histórico", "Alterar Lista", "Configuração"};
        for (int codigo = 0; codigo < 8; ++codigo)
            QTest::newRow(operacoes[codigo]) << codigo << QString::fromUtf8(operacoes[codigo]);
    }
    void primeiroUsoCriaLinhaEPermite()
    {
        QFETCH(int, codigo);
        QFETCH(QString, operacao);
        // Rows of another employee, another module or of the register's fields are no answer.
        permissao(operacao, false, QStringLiteral("Geral"), m_admin);
        permissao(operacao, false, QStringLiteral("Geral"), 0, QStringLiteral("Cidades"));
        permissao(operacao, false, QStringLiteral("Cadastro"));
        const QStringList antes = linhas();
        ScriptedDialogs dialogos; // none may appear
        // With no matching row, an allowed row is created and true is returned, without any
        // dialog.
        QVERIFY(PermissaoFuncionario(kModulo, codigo));
        // Exactly one row is appended: the logged employee, this module, name and caption equal to
        // the operation, allowed, kind Geral.
        QCOMPARE(linhas(), antes + QStringList{linha(operacao, operacao)});
        // The second call finds that row and adds none.
        QVERIFY(PermissaoFuncionario(kModulo, codigo));
        QCOMPARE(linhas().size(), antes.size() + 1);
        QVERIFY(dialogos.calls().isEmpty());
    }

    void negadoPerguntaPeloAdministrador_data()
    {
        QTest::addColumn<bool>("pedeSenha");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<bool>("liberado");
        // Rows: the user declines to call the administrator; the administrator gives the right
        // password; the password differs only in case.
        QTest::newRow("não") << false << QString() << false;
        QTest::newRow("administrador libera") << true << QStringLiteral("admin") << true;
        QTest::newRow("senha errada") << true << QStringLiteral("Admin") << false;
    }
    void negadoPerguntaPeloAdministrador()
    {
        QFETCH(bool, pedeSenha);
        QFETCH(QString, senha);
        QFETCH(bool, liberado);
        permissao(QStringLiteral("Excluir"), false);
        const QStringList antes = linhas();
        int janelas = 0;
        // The fake admin window counts calls and always confirms with the administrator's code and
        // the row's password.
        RegistraJanelaADM([&] {
            ++janelas;
            return RespostaADM{true, m_admin, senha};
        });
        ScriptedDialogs dialogos;
        // The first answer goes to kSemPermissao. A wrong password brings a second alert, answered
        // no.
        dialogos.answerAlerta(pedeSenha);
        if (pedeSenha && !liberado)
            dialogos.answerAlerta(false);
        QCOMPARE(PermissaoFuncionario(kModulo, cpExcluir), liberado);
        QCOMPARE(dialogos.calls().first().texto, kSemPermissao);
        QCOMPARE(dialogos.calls().first().tipo, TASimNao);
        QCOMPARE(janelas, pedeSenha ? 1 : 0);
        // Only an attempt is recorded, with empty operation and form texts.
        const QStringList registrado{QStringLiteral("||%1").arg(liberado ? m_admin : 0)};
        QCOMPARE(operacoesAdm(), pedeSenha ? registrado : QStringList());
        // Asking the administrator changes no permission row.
        QCOMPARE(linhas(), antes);
    }

    // A denied column is refused silently: no question and no administrator record.
    void colunaNegadaNaoPergunta()
    {
        permissao(QStringLiteral("nomecidade"), false);
        ScriptedDialogs dialogos;
        QVERIFY(!PermissaoFuncionario(kModulo, cpPersonalizada, QStringLiteral("nomecidade"),
                                      QStringLiteral("Nome ?")));
        QVERIFY(dialogos.calls().isEmpty());
        QVERIFY(operacoesAdm().isEmpty());
    }

    // A new column row stores its title with " ?" removed: "Nome ?" becomes "Nome".
    void colunaNovaGuardaTituloSemInterrogacao()
    {
        QVERIFY(PermissaoFuncionario(kModulo, cpPersonalizada, QStringLiteral("nomecidade"),
                                     QStringLiteral("Nome ?")));
        QCOMPARE(linhas(), QStringList{linha(QStringLiteral("nomecidade"), QStringLiteral("Nome"))});
    }

    void captionPermissao_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("caption");
        // " ?" is removed wherever it occurs ("Valor ? Total ?" gives "Valor Total"); "Nome?" has
        // no blank before the mark and stays as it is.
        QTest::newRow("no fim") << QStringLiteral("Nome ?") << QStringLiteral("Nome");
        QTest::newRow("várias") << QStringLiteral("Valor ? Total ?") << QStringLiteral("Valor Total");
        QTest::newRow("sem branco antes") << QStringLiteral("Nome?") << QStringLiteral("Nome?");
        QTest::newRow("sem interrogação") << QStringLiteral("Nome") << QStringLiteral("Nome");
    }
    void captionPermissao()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, caption);
        QCOMPARE(CaptionPermissao(titulo), caption);
    }

    // Other programs of the suite create rows too: one denying row denies, whatever its place.
    void duplicatasUmaNegaNega_data()
    {
        // The enabled flags of two duplicate rows per name, inserted in list order.
        QTest::addColumn<QList<bool>>("habilitados");
        QTest::addColumn<bool>("permitido");
        QTest::newRow("nega primeiro") << QList<bool>{false, true} << false;
        QTest::newRow("nega depois") << QList<bool>{true, false} << false;
        QTest::newRow("ambas permitem") << QList<bool>{true, true} << true;
    }
    void duplicatasUmaNegaNega()
    {
        QFETCH(QList<bool>, habilitados);
        QFETCH(bool, permitido);
        // For each flag: one row for operation Excluir, one list row and one register row for
        // nomecidade.
        for (bool h : habilitados) {
            permissao(QStringLiteral("Excluir"), h);
            permissao(QStringLiteral("nomecidade"), h);
            permissao(QStringLiteral("nomecidade"), h, QStringLiteral("Cadastro"));
        }
        // The other columns get allowed rows of both kinds, so the checks create nothing and
        // linhas stays equal.
        permissao(QStringLiteral("codcidade"), true);
        permissao(QStringLiteral("uf"), true);
        permissao(QStringLiteral("codcidade"), true, QStringLiteral("Cadastro"));
        permissao(QStringLiteral("uf"), true, QStringLiteral("Cadastro"));
        const QStringList antes = linhas();
        {
            ScriptedDialogs dialogos;
            // Only a denial raises the question, which is answered no.
            if (!permitido)
                dialogos.answerAlerta(false);
            QCOMPARE(PermissaoFuncionario(kModulo, cpExcluir), permitido);
        }
        QList<ColunaLista> colunas = colunasCidade();
        DesabilitaCamposLista(kModulo, colunas);
        // Index 1 is nomecidade.
        QCOMPARE(colunas.at(1).visivel, permitido);
        auto tabela = cidades();
        DesabilitaCamposTabela(kModulo, *tabela);
        QCOMPARE(tabela->fieldByName(QStringLiteral("nomecidade")).isReadOnly(), !permitido);
        // Duplicates are read, never merged or rewritten.
        QCOMPARE(linhas(), antes);
    }

    void listaEscondeColunasNegadas()
    {
        permissao(QStringLiteral("nomecidade"), false);
        permissao(QStringLiteral("uf"), true);
        permissao(QStringLiteral("codcidade"), false, QStringLiteral("Cadastro")); // not for lists
        permissao(QStringLiteral("CodigoMunicipio"), false);                       // names match exactly
        QList<ColunaLista> colunas = colunasCidade();
        // uf is hidden by the user's own settings. The check only hides columns, so uf stays
        // hidden although its row allows it.
        colunas[2].visivel = false; // hidden by the user's own list settings
        colunas.append({QStringLiteral("codigomunicipio"), QStringLiteral("Cód. IBGE ?"), true});
        colunas.append({QStringLiteral("codigomunicipio"), QStringLiteral("IBGE"), true}); // shown twice
        const QStringList antes = linhas();
        ScriptedDialogs dialogos;
        // nomecidade is hidden by its row. codcidade's Cadastro row doesn't apply to lists, so it
        // gets a list row and stays visible. "CodigoMunicipio" doesn't match "codigomunicipio", so
        // both copies stay visible.
        DesabilitaCamposLista(kModulo, colunas);
        QCOMPARE(visiveis(colunas),
                 (QStringList{QStringLiteral("codcidade"), QStringLiteral("codigomunicipio"),
                              QStringLiteral("codigomunicipio")}));
        // Two rows are appended, one per new name. The duplicate codigomunicipio column adds none,
        // and the caption comes from its first occurrence, with " ?" stripped.
        QCOMPARE(linhas(), (antes + QStringList{linha(QStringLiteral("codcidade"), QStringLiteral("Código")),
                                                linha(QStringLiteral("codigomunicipio"),
                                                      QStringLiteral("Cód. IBGE"))}));
        // Seen again: nothing new, and the same answer.
        QList<ColunaLista> outraVez = colunasCidade();
        // A fresh copy has uf visible, and its allowed row keeps it so; nomecidade is still
        // hidden.
        DesabilitaCamposLista(kModulo, outraVez);
        QCOMPARE(visiveis(outraVez), (QStringList{QStringLiteral("codcidade"), QStringLiteral("uf")}));
        QCOMPARE(linhas().size(), antes.size() + 2);
        QVERIFY(dialogos.calls().isEmpty());
    }

    void cadastroSomenteLeituraSegueAPermissao()
    {
        permissao(QStringLiteral("nomecidade"), false, QStringLiteral("Cadastro"));
        permissao(QStringLiteral("codcidade"), false); // not for registers
        auto tabela = cidades();
        const Field& nome = tabela->fieldByName(QStringLiteral("nomecidade"));
        const Field& codigo = tabela->fieldByName(QStringLiteral("codcidade"));
        // Fields are editable before the check.
        QVERIFY(!nome.isReadOnly());
        DesabilitaCamposTabela(kModulo, *tabela);
        QVERIFY(nome.isReadOnly());
        QVERIFY(!codigo.isReadOnly());
        const QString cadastro = QStringLiteral("Cadastro");
        // mid(2) skips the two seeded rows. codcidade and uf get Cadastro rows whose caption is
        // the field name, since only nomecidade has a label set in cidades.
        QCOMPARE(linhas().mid(2),
                 (QStringList{linha(QStringLiteral("codcidade"), QStringLiteral("codcidade"), cadastro),
                              linha(QStringLiteral("uf"), QStringLiteral("uf"), cadastro)}));

        // Allowing the row again and re-checking makes the field editable, so the check clears
        // read-only as well as setting it.
        habilita(QStringLiteral("nomecidade"), true);
        DesabilitaCamposTabela(kModulo, *tabela);
        QVERIFY(!nome.isReadOnly());
        // No new rows: all three fields already have Cadastro rows.
        QCOMPARE(linhas().size(), 4);
    }

    // A field the program keeps read-only is never made editable by the permission check.
    void somenteLeituraDoProgramaFica()
    {
        auto tabela = cidades();
        // The program marks uf read-only before any check.
        tabela->setFieldReadOnly(QStringLiteral("uf"), true);
        const Field& uf = tabela->fieldByName(QStringLiteral("uf"));
        DesabilitaCamposTabela(kModulo, *tabela); // creates the row: allowed
        QVERIFY(uf.isReadOnly());
        habilita(QStringLiteral("uf"), false);
        DesabilitaCamposTabela(kModulo, *tabela);
        QVERIFY(uf.isReadOnly());
        // Even an allowed row leaves the program's read-only in place.
        habilita(QStringLiteral("uf"), true);
        DesabilitaCamposTabela(kModulo, *tabela);
        QVERIFY(uf.isReadOnly());
    }

    // The server refuses the new rows: every denial read still holds, the failure is shown.
    void criacaoRecusadaMantemNegacoes()
    {
        // Denials are stored before the trigger exists, so they can still be read.
        permissao(QStringLiteral("nomecidade"), false);
        permissao(QStringLiteral("nomecidade"), false, QStringLiteral("Cadastro"));
        // Kept in volta until the slot ends, so creation fails for every call below.
        const auto volta = recusaCriacao();
        const QStringList antes = linhas();
        ScriptedDialogs dialogos;
        // Three alerts are expected, one per call that tries to create a row: list, table and
        // PermissaoFuncionario.
        dialogos.answerAlerta(false).answerAlerta(false).answerAlerta(false);

        QList<ColunaLista> colunas = colunasCidade();
        DesabilitaCamposLista(kModulo, colunas);
        // Columns whose rows couldn't be created stay visible, while the stored denial still hides
        // nomecidade.
        QCOMPARE(visiveis(colunas), (QStringList{QStringLiteral("codcidade"), QStringLiteral("uf")}));
        auto tabela = cidades();
        DesabilitaCamposTabela(kModulo, *tabela);
        QVERIFY(tabela->fieldByName(QStringLiteral("nomecidade")).isReadOnly());
        QVERIFY(!tabela->fieldByName(QStringLiteral("uf")).isReadOnly());
        // cpNovo has no row and its creation fails, so it is denied.
        QVERIFY(!PermissaoFuncionario(kModulo, cpNovo));

        // The refused inserts left no rows.
        QCOMPARE(linhas(), antes);
        QCOMPARE(dialogos.alertTexts().size(), 3);
        // Each alert carries the server's exception text and is a press-Esc alert, not a question.
        for (const auto& chamada : dialogos.calls()) {
            QVERIFY2(chamada.texto.contains(QStringLiteral("criação de permissão recusada")),
                     qPrintable(chamada.texto));
            QCOMPARE(chamada.tipo, TAPressioneESC);
        }
        // The session log names each function that failed, and UFuncoesFormularioPadrao.
        const QString log = m_sessao->ambiente().log();
        for (const char* funcao : {"DesabilitaCamposLista", "DesabilitaCamposTabela", "PermissaoFuncionario"})
            QVERIFY2(log.contains(QString::fromLatin1(funcao)), funcao);
        QVERIFY(log.contains(QStringLiteral("UFuncoesFormularioPadrao")));
    }

    // A company database without the table: denied, columns and fields as they were, and shown.
    void erroDoBancoNegaEMostra()
    {
        // Opened on the session database before switching, so the query keeps its columns.
        auto tabela = cidades();
        tabela->setFieldReadOnly(QStringLiteral("uf"), true);
        // A current-schema copy without the permission table, so every lookup fails on the server.
        TestDatabase semTabela(TestDatabase::Template::Current, QStringLiteral("sempermissao"));
        consulta(semTabela.name(), QStringLiteral("drop table permissaofuncionario"));
        // The guard switches back to the session database even if a check fails, so later slots
        // read the right table.
        SelecionaBanco(semTabela.name());
        const auto volta = qScopeGuard([this] { SelecionaBanco(banco()); });
        ScriptedDialogs dialogos;
        // Three alerts: the operation check, the list and the table.
        dialogos.answerAlerta(false).answerAlerta(false).answerAlerta(false);

        // A database error denies the operation.
        QVERIFY(!PermissaoFuncionario(kModulo, cpLista));
        QList<ColunaLista> colunas = colunasCidade();
        // On error the columns keep their state: codcidade stays hidden and the others visible.
        colunas[0].visivel = false;
        DesabilitaCamposLista(kModulo, colunas);
        QCOMPARE(visiveis(colunas), (QStringList{QStringLiteral("nomecidade"), QStringLiteral("uf")}));
        DesabilitaCamposTabela(kModulo, *tabela);
        // Fields also stay as they were: nomecidade editable, uf read-only as the program set it.
        QVERIFY(!tabela->fieldByName(QStringLiteral("nomecidade")).isReadOnly());
        QVERIFY(tabela->fieldByName(QStringLiteral("uf")).isReadOnly());

        // Each alert names the missing table.
        for (const QString& texto : dialogos.alertTexts())
            QVERIFY2(texto.contains(QStringLiteral("permissaofuncionario")), qPrintable(texto));
        const QString log = m_sessao->ambiente().log();
        for (const char* funcao : {"PermissaoFuncionario", "DesabilitaCamposLista", "DesabilitaCamposTabela"})
            QVERIFY2(log.contains(QString::fromLatin1(funcao)), funcao);
    }

    void codigoDesconhecidoNega()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        // Code 9 is past the known codes 0 to 7, so it is denied, creates no row and logs the
        // unknown code.
        QVERIFY(!PermissaoFuncionario(kModulo, 9, QStringLiteral("Excluir"), QStringLiteral("Excluir")));
        QVERIFY(linhas().isEmpty());
        QVERIFY(m_sessao->ambiente().log().contains(QStringLiteral("Código de operação 9 desconhecido")));
    }

    void ninguemLogadoNega()
    {
        Query& logado = DMConexao().QFuncionarioLogado();
        // Closing the logged-employee query leaves nobody logged in; the guard logs "caixa" back
        // in for the later slots.
        logado.close();
        const auto volta =
            qScopeGuard([this] { m_sessao->entra(QStringLiteral("caixa"), QStringLiteral("123")); });
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        // With nobody logged in, the check is denied, creates no row and logs why.
        QVERIFY(!PermissaoFuncionario(kModulo, cpNovo));
        QVERIFY(linhas().isEmpty());
        QVERIFY(m_sessao->ambiente().log().contains(QStringLiteral("Nenhum funcionário está logado")));
    }
};

// Creates the application object and runs every slot of TestPermissaoFuncionario.
QTEST_MAIN(TestPermissaoFuncionario)
#include "tst_permissaofuncionario.moc"
