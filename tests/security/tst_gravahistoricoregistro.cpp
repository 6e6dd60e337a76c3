/*
 * Tests GravaHistoricoRegistro, which writes one historicoregistro entry describing an insertion,
 * change or deletion of a record held in a cached-update Query. Setup sets a Brazilian Portuguese
 * locale, logs in as the cashier, and creates a product table plus an order table that references
 * it. It also pins the history clock at kQuando, so the entry text can be compared exactly. Each
 * test starts from product 1 alone. grava writes the entry and applies the record's updates inside
 * one transaction, and cleanup checks that none is left open. Expected entry text is built from
 * cabecalho, campo and alterado.
 */
#include "SessaoTeste.h"
#include "TableRows.h"
#include "database/ModulosDados.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"
#include "security/GravaHistoricoRegistro.h"

#include <QLocale>
#include <QTest>
#include <memory>

namespace {
const QString kModulo = QStringLiteral("Produto");
const QString kTabela = QStringLiteral("produtoteste");
const QDateTime kQuando(QDate(2024, 3, 5), QTime(14, 7, 9));
// The literal is split so \x01 cannot absorb the following hex digit b. The explicit length of 17
// keeps the bytes after the zero byte.
const QByteArray kFoto("\x89PNG\r\n\x1a\n\0\x01"
                       "binario",
                       17);
const QString kSeparador = QStringLiteral("-----------------------------\r\n");

// The header each entry starts with, with CRLF line ends and a blank line after it. The sequence
// is always 0 here because grava passes 0.
QString cabecalho(int codigo)
{
    return QStringLiteral("Nome Funcionario.......: CAIXA\r\n"
                          "Data / Hora Alteração..: 05/03/2024 14:07:09\r\n"
                          "Modulo.................: Produto\r\n"
                          "Tabela Banco...........: produtoteste\r\n"
                          "Codigo.................: %1\r\n"
                          "sequência..............: 0\r\n"
                          "\r\n")
        .arg(codigo);
}

// One field of an inserted or deleted record: its label, its value, then the separator line.
QString campo(const QString& rotulo, const QString& valor)
{
    return QStringLiteral("Campo..: %1\r\n.......: %2\r\n").arg(rotulo, valor) + kSeparador;
}

// One changed field, with its old and new value, then the separator line.
QString alterado(const QString& rotulo, const QString& antes, const QString& depois)
{
    return QStringLiteral("Campo......: %1\r\n-Anterior..: %2\r\n-Novo......: %3\r\n")
               .arg(rotulo, antes, depois) +
           kSeparador;
}

enum class Gravacao { Insercao, Alteracao, Exclusao };
} // namespace

Q_DECLARE_METATYPE(Gravacao)

class TestGravaHistoricoRegistro : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    int m_caixa = 0;

    QString banco() const { return m_sessao->banco(); }
    Connection& conexao() const { return DMConexao().DBPostgres(); }

    // The one product each test starts with: code 1, Sinop, with a picture and no notes.
    std::unique_ptr<Query> produto(int codigo = 1)
    {
        // Opens product codigo with cached updates, so edits stay in the query until applyUpdates.
        // Code 0 matches nothing and gives an empty query to append to.
        auto q = std::make_unique<Query>(conexao());
        q->setSql(QStringLiteral("select * from produtoteste where codprodutoteste = :cod"));
        q->setCachedUpdates(true);
        q->setDefaultValues(true);
        // Fields with a display label appear under it in the entry text; the rest appear under
        // their column names.
        q->setDisplayLabel(QStringLiteral("nome"), QStringLiteral("Nome"));
        q->setDisplayLabel(QStringLiteral("observacao"), QStringLiteral("Observação"));
        q->setParam(QStringLiteral("cod"), codigo);
        q->open();
        return q;
    }
    int entradas() const
    {
        return consulta(banco(), QStringLiteral("select count(*) from historicoregistro")).toInt();
    }
    // The one entry written: "kind|module|table|record|sequence|employee|time".
    QString entrada() const
    {
        // Joins the entry's columns with '|' and prints the time to the millisecond, so one string
        // checks every column.
        return consulta(banco(), QStringLiteral("select concat_ws('|', tipoalteracao, modulo, tabelabanco, "
                                                "codregistro, sequenciaregistro, codfuncionario, "
                                                "to_char(datahora, 'YYYY-MM-DD HH24:MI:SS.MS')) "
                                                "from historicoregistro"))
            .toString();
    }
    QString informacoes() const
    {
        return consulta(banco(), QStringLiteral("select informacoes from historicoregistro")).toString();
    }
    QString esperado(const QString& tipo, int codigo) const
    {
        // Sequence 0 and the cashier as author, at the pinned time.
        return QStringLiteral("%1|Produto|produtoteste|%2|0|%3|2024-03-05 14:07:09.000")
            .arg(tipo)
            .arg(codigo)
            .arg(m_caixa);
    }
    QStringList produtos() const
    {
        return tableRows(banco(), QStringLiteral("select codprodutoteste, nome, observacao from produtoteste "
                                                 "order by codprodutoteste"));
    }

    // Writes the record and its entry in one transaction, the way the register forms do.
    void grava(Query& q, int tipo)
    {
        // The entry is written before remove and applyUpdates. A deletion is therefore described
        // from the record as it was, and a refused update throws before commit is reached.
        TransactionScope escopo(conexao());
        const int codigo = q.fieldByName(QStringLiteral("codprodutoteste")).asInteger();
        GravaHistoricoRegistro(q, kModulo, kTabela, codigo, 0, tipo);
        if (tipo == taExclusao)
            q.remove();
        q.applyUpdates();
        escopo.commit();
    }

private slots:
    void initTestCase()
    {
        // The locale gives the decimal comma in 7,25 and dd/MM/yyyy dates in the entry text.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_sessao = std::make_unique<SessaoTeste>();
        m_caixa = m_sessao->entraComoCaixa();
        // The check on nome makes an empty name fail with 23514. The reference from pedidoteste
        // makes deleting an ordered product fail with 23503.
        consulta(banco(), QStringLiteral(
                              "create table produtoteste (codprodutoteste serial primary key, "
                              "nome varchar(40) not null check (nome <> ''), foto bytea, observacao text, "
                              "preco numeric(10,2), ativo boolean default true, validade date); "
                              "create table pedidoteste (codprodutoteste integer references produtoteste)"));
        // Pins the time the entries record; it is reset in cleanupTestCase.
        setHistoryClock([] { return kQuando; });
    }
    void cleanupTestCase()
    {
        setHistoryClock({});
        m_sessao.reset();
    }
    void init()
    {
        // restart identity makes the seeded product code 1 and the next insertion code 2.
        consulta(banco(),
                 QStringLiteral("truncate produtoteste, pedidoteste, historicoregistro restart identity"));
        consulta(banco(),
                 QStringLiteral("insert into produtoteste (nome, foto, preco, ativo, validade) values "
                                "('Sinop', :foto, 12.5, true, '2024-12-31')"),
                 {{QStringLiteral("foto"), kFoto}});
    }
    void cleanup() { QVERIFY(!conexao().inTransaction()); }

    // foto is bytea and is left out. ativo shows True from the column default, and the new key 2
    // is already listed. The note keeps its CRLF inside the value.
    void insercaoListaTodosOsCamposMenosOBinario()
    {
        auto q = produto(0);
        q->append();
        q->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Sorriso"));
        q->fieldByName(QStringLiteral("foto")).setValue(kFoto);
        q->fieldByName(QStringLiteral("observacao")).setValue(QStringLiteral("linha 1\r\nlinha 2"));
        q->fieldByName(QStringLiteral("preco")).setValue(7.25);
        q->fieldByName(QStringLiteral("validade")).setValue(QDate(2025, 1, 2));
        grava(*q, taInsercao);
        QCOMPARE(entrada(), esperado(QStringLiteral("Inserção"), 2));
        QCOMPARE(informacoes(),
                 cabecalho(2) + QStringLiteral("********** Registro Inserido **********\r\n") +
                     campo(QStringLiteral("codprodutoteste"), QStringLiteral("2")) +
                     campo(QStringLiteral("Nome"), QStringLiteral("Sorriso")) +
                     campo(QStringLiteral("Observação"), QStringLiteral("linha 1\r\nlinha 2")) +
                     campo(QStringLiteral("preco"), QStringLiteral("7,25")) +
                     campo(QStringLiteral("ativo"), QStringLiteral("True")) +
                     campo(QStringLiteral("validade"), QStringLiteral("02/01/2025")));
    }

    // foto is binary and preco is set to its old 12.5, so neither is listed. The note goes from
    // null, shown empty, to "nova".
    void alteracaoListaSoOsCamposAlterados()
    {
        auto q = produto();
        q->edit();
        q->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Sorriso"));
        q->fieldByName(QStringLiteral("observacao")).setValue(QStringLiteral("nova"));
        q->fieldByName(QStringLiteral("foto")).setValue(QByteArray("outra"));
        q->fieldByName(QStringLiteral("preco")).setValue(12.5);
        q->fieldByName(QStringLiteral("ativo")).setValue(false);
        grava(*q, taAlteracao);
        QCOMPARE(entrada(), esperado(QStringLiteral("Alteração"), 1));
        QCOMPARE(informacoes(),
                 cabecalho(1) + QStringLiteral("---------- Informações Alteradas ----------\r\n\r\n") +
                     alterado(QStringLiteral("Nome"), QStringLiteral("Sinop"), QStringLiteral("Sorriso")) +
                     alterado(QStringLiteral("Observação"), QString(), QStringLiteral("nova")) +
                     alterado(QStringLiteral("ativo"), QStringLiteral("True"), QStringLiteral("False")));
    }

    void alteracaoSemDiferencaNaoGrava_data()
    {
        QTest::addColumn<bool>("trocaFoto");
        QTest::newRow("nada mudou") << false;
        // Changing only the binary column counts as no difference, so no entry is written.
        QTest::newRow("só o binário mudou") << true;
    }
    void alteracaoSemDiferencaNaoGrava()
    {
        QFETCH(bool, trocaFoto);
        auto q = produto();
        q->edit();
        q->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Sinop"));
        if (trocaFoto)
            q->fieldByName(QStringLiteral("foto")).setValue(QByteArray("outra"));
        grava(*q, taAlteracao);
        QCOMPARE(entradas(), 0);
    }

    // After the deletion no product is left, and the entry lists every non-binary value. preco
    // prints as 12,5 without a trailing zero.
    void exclusaoListaORegistroComoEra()
    {
        auto q = produto();
        grava(*q, taExclusao);
        QCOMPARE(produtos(), QStringList());
        QCOMPARE(entrada(), esperado(QStringLiteral("Exclusão"), 1));
        QCOMPARE(informacoes(), cabecalho(1) + QStringLiteral("********** REGISTRO EXCLUÍDO **********\r\n") +
                                    campo(QStringLiteral("codprodutoteste"), QStringLiteral("1")) +
                                    campo(QStringLiteral("Nome"), QStringLiteral("Sinop")) +
                                    campo(QStringLiteral("Observação"), QString()) +
                                    campo(QStringLiteral("preco"), QStringLiteral("12,5")) +
                                    campo(QStringLiteral("ativo"), QStringLiteral("True")) +
                                    campo(QStringLiteral("validade"), QStringLiteral("31/12/2024")));
    }

    // The server refuses the record's write after its entry went out: the entry goes with it.
    void gravacaoRecusadaNaoDeixaHistorico_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("inserção sem nome") << int(taInsercao);
        QTest::newRow("alteração sem nome") << int(taAlteracao);
        // The product ordered in pedidoteste cannot be deleted, which gives the 23503 refusal.
        QTest::newRow("exclusão de produto pedido") << int(taExclusao);
    }
    void gravacaoRecusadaNaoDeixaHistorico()
    {
        QFETCH(int, tipo);
        // Product 1 is referenced from here on; only the deletion case depends on it.
        consulta(banco(), QStringLiteral("insert into pedidoteste values (1)"));
        const QStringList antes = produtos();
        auto q = produto(tipo == taInsercao ? 0 : 1);
        if (tipo == taInsercao)
            q->append();
        else if (tipo == taAlteracao)
            q->edit();
        if (tipo != taExclusao)
            q->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral(""));
        try {
            grava(*q, tipo);
            QFAIL("the server accepted the write");
        } catch (const DbError& e) {
            QVERIFY2(e.sqlState() == QLatin1String("23514") || e.sqlState() == QLatin1String("23503"),
                     qPrintable(e.message()));
        }
        // Neither the entry nor the record change may survive the refused write.
        QCOMPARE(entradas(), 0);
        QCOMPARE(produtos(), antes);
    }

    // Written alone, an entry could outlive its record's refused write: it is not written at all.
    void semTransacaoDoRegistroRecusa()
    {
        auto q = produto();
        q->edit();
        q->fieldByName(QStringLiteral("nome")).setValue(QStringLiteral("Sorriso"));
        // With no transaction open on the connection, the entry is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, GravaHistoricoRegistro(*q, kModulo, kTabela, 1, 0, taAlteracao));

        // A second connection with the same settings. Its query is refused even while the
        // application connection holds a transaction, because that transaction is not the query's
        // own.
        Connection outra(conexao().settings());
        Query deOutraConexao(outra);
        deOutraConexao.setSql(QStringLiteral("select * from produtoteste"));
        deOutraConexao.open();
        {
            TransactionScope escopo(conexao());
            QVERIFY_THROWS_EXCEPTION(
                DbError, GravaHistoricoRegistro(deOutraConexao, kModulo, kTabela, 1, 0, taExclusao));
            escopo.commit();
        }
        QCOMPARE(entradas(), 0);
    }

    void tipoDesconhecidoRecusa()
    {
        auto q = produto();
        TransactionScope escopo(conexao());
        // Only the three known kinds are accepted; kind 3 throws and writes nothing, even though
        // the transaction is committed.
        QVERIFY_THROWS_EXCEPTION(DbError, GravaHistoricoRegistro(*q, kModulo, kTabela, 1, 0, 3));
        escopo.commit();
        QCOMPARE(entradas(), 0);
    }
};

QTEST_MAIN(TestGravaHistoricoRegistro)
#include "tst_gravahistoricoregistro.moc"
