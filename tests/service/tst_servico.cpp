#include "ApoioConexao.h"
#include "CenarioIfood.h"
#include "TempAppDir.h"
#include "base/ErrorLog.h"
#include "base/uFuncoesUteis.h"
#include "database/schema/BaseSchema.h"
#include "service/ConsoleDialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

using namespace ifoodsim;

namespace {
const QByteArray kAdmin = "usuario=admin\nsenha=admin";

// The program's folder as a shop's back-office machine has it: the program itself beside its
// arquivo.ini and defaults.ini.
class PastaServico
{
public:
    PastaServico(CenarioIfood& c, const QByteArray& bd)
    {
        m_dir.write(QStringLiteral("arquivo.ini"), arquivoIniTeste(c.banco().name(), QString::fromUtf8(bd)) +
                                                       "[ifood]\nurl=" + c.sim().baseUrl().toUtf8() + "\n");
        // As the package leaves it: the service refuses one that anyone may read.
        QFile::setPermissions(m_dir.filePath(QStringLiteral("arquivo.ini")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
        m_dir.write(QStringLiteral("defaults.ini"),
                    "[ifood]\nclientid=" + CenarioIfood::kClientId.toUtf8() +
                        "\nclientsecret=" + CenarioIfood::kClientSecret.toUtf8() + "\n");
        const QString origem = QCoreApplication::applicationDirPath() + QStringLiteral("/QuorvaneIntegracao");
        QFile::copy(origem, programa());
    }
    QString programa() const { return m_dir.filePath(QStringLiteral("QuorvaneIntegracao")); }
    QString arquivoIni() const { return m_dir.filePath(QStringLiteral("arquivo.ini")); }
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("QuorvaneIntegracao.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private:
    TempAppDir m_dir;
};

// Started as systemd or cron would: no display, no platform chosen, no runtime folder.
void inicia(QProcess& p, const QString& programa, const QStringList& argumentos)
{
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char* nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        ambiente.remove(QString::fromLatin1(nome));
    p.setProcessEnvironment(ambiente);
    p.start(programa, argumentos);
}

void inicia(QProcess& p, const PastaServico& pasta)
{
    inicia(p, pasta.programa(), {QStringLiteral("--servico")});
}

// Waits with the event loop running: the simulator answers from this process.
bool terminou(QProcess& p, int ms)
{
    return aguarda([&] { return p.state() == QProcess::NotRunning; }, ms);
}

QStringList linhas(const QByteArray& saida)
{
    return QString::fromLocal8Bit(saida).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

class TestServico : public QObject
{
    Q_OBJECT

private slots:
    // An order placed while nobody is at the screen is stored and acknowledged, the store is
    // watched, and SIGTERM ends the program cleanly within 10 s.
    void storesOrdersUntilSigterm()
    {
        CenarioIfood c;
        c.ativa();
        const QString pedido = c.novoPedido();
        PastaServico pasta(c, kAdmin);
        QProcess p;
        inicia(p, pasta);
        QVERIFY(p.waitForStarted());
        // The first cycle follows the start by the polling interval; the order's details, and with
        // them its announcement, follow the acknowledgement.
        QVERIFY2(aguarda(
                     [&] {
                         return !c.polling().value(pedido)["pedido"].toString().isEmpty() &&
                                c.sim().pendingEventIds().isEmpty();
                     },
                     90000),
                 qPrintable(p.readAllStandardError()));
        QVERIFY2(c.confirmacoesForaDeOrdem().isEmpty(), qPrintable(c.confirmacoesForaDeOrdem()));

        p.terminate();
        QVERIFY(terminou(p, 10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY2(saida.contains(QStringLiteral("Integração iFood em execução")), qPrintable(saida));
        QVERIFY2(saida.contains(QStringLiteral("Pedidos recebidos por este computador")), qPrintable(saida));
        QVERIFY2(saida.contains(QStringLiteral("Loja: ")), qPrintable(saida));
        QVERIFY2(saida.contains(QStringLiteral("Novo pedido iFood #")), qPrintable(saida));
        QCOMPARE(c.quantasLinhas(pedido), 1);
    }

    // What only a person can give ends the start with one line on standard error, also in the
    // log, and a code that tells systemd not to insist.
    void needsAPerson_data()
    {
        QTest::addColumn<int>("modelo");
        QTest::addColumn<QByteArray>("bd");
        QTest::addColumn<bool>("empresa");
        QTest::addColumn<bool>("ativada");
        QTest::addColumn<QString>("motivo");
        const int atual = int(TestDatabase::Template::Current);
        QTest::newRow("no remembered user")
            << atual << QByteArray() << true << true << QStringLiteral("Sem usuário lembrado");
        QTest::newRow("refused password") << atual << QByteArray("usuario=admin\nsenha=errada") << true
                                          << true << QStringLiteral("Senha ou Usuário incorreto");
        QTest::newRow("no company record")
            << atual << kAdmin << false << true << QStringLiteral("não tem emitente cadastrado");
        QTest::newRow("not activated, after the schema update")
            << int(TestDatabase::Template::Base) << kAdmin << true << false
            << QStringLiteral("não está ativada nesta empresa");
        QTest::newRow("arquivo.ini anyone may read")
            << atual << kAdmin << true << true << QStringLiteral("pode ser lido por qualquer usuário");
    }
    void needsAPerson()
    {
        QFETCH(int, modelo);
        QFETCH(QByteArray, bd);
        QFETCH(bool, empresa);
        QFETCH(bool, ativada);
        QFETCH(QString, motivo);
        CenarioIfood c(CenarioIfood::configuracaoSimulador(), TestDatabase::Template(modelo));
        // The current schema's template holds a company record, the installer's has none.
        if (!empresa)
            c.admin().exec(QStringLiteral("delete from emitente"));
        else if (c.admin().scalar(QStringLiteral("select count(*) from emitente")).toInt() == 0)
            createDemoCompany(c.admin());
        if (ativada)
            c.ativa();
        PastaServico pasta(c, bd);
        if (motivo.contains(QStringLiteral("qualquer usuário")))
            QVERIFY(QFile::setPermissions(pasta.arquivoIni(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QProcess p;
        inicia(p, pasta);
        if (!terminou(p, 60000)) {
            p.kill();
            QFAIL(qPrintable(QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())));
        }
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 2);
        const QStringList erro = linhas(p.readAllStandardError());
        // The reason closes standard error; the company list also reads the test server's other
        // databases, and the driver warns there about one that another test drops meanwhile.
        QVERIFY2(!erro.isEmpty() && erro.last().contains(motivo), qPrintable(erro.join(QLatin1Char('\n'))));
        if (!motivo.startsWith(QStringLiteral("Senha")))
            QVERIFY2(pasta.log().contains(motivo), qPrintable(pasta.log()));
        const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        // A database left behind by the suite's installer is brought up to date first.
        if (TestDatabase::Template(modelo) == TestDatabase::Template::Base)
            QVERIFY2(saida.contains(QStringLiteral("Atualizando Banco de Dados Etapa : 1 De : ")),
                     qPrintable(saida));
        QCOMPARE(c.sim().acknowledgedEventIds().size(), 0);
    }

    // The usage and the version are read in a terminal or over ssh, with no display at hand.
    void answersWithoutADisplay_data()
    {
        QTest::addColumn<QString>("opcao");
        QTest::addColumn<QString>("inicio");
        QTest::newRow("--help") << QStringLiteral("--help")
                                << QStringLiteral("uso: QuorvaneIntegracao [--servico]");
        QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("uso: QuorvaneIntegracao [--servico]");
        const QString versao = QStringLiteral("QuorvaneIntegracao %1\n").arg(QV_VERSAO_PROGRAMA);
        QTest::newRow("--version") << QStringLiteral("--version") << versao;
        QTest::newRow("-v") << QStringLiteral("-v") << versao;
    }
    void answersWithoutADisplay()
    {
        QFETCH(QString, opcao);
        QFETCH(QString, inicio);
        QProcess p;
        inicia(p, QCoreApplication::applicationDirPath() + QStringLiteral("/QuorvaneIntegracao"), {opcao});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        const QString saida = QString::fromLocal8Bit(p.readAllStandardOutput());
        QVERIFY2(p.exitCode() == 0 && saida.startsWith(inicio),
                 qPrintable(saida + QString::fromLocal8Bit(p.readAllStandardError())));
    }

    // Questions have no one to answer them: the button of the window's Enter key, logged with the
    // question; a value asked for is refused.
    void questionsGetTheirEnterAnswer_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("rotulo");
        QTest::newRow("Confirmar/Cancelar") << int(TAConfirmaCancela) << true << QStringLiteral("Confirmar");
        QTest::newRow("Sim/Não") << int(TASimNao) << true << QStringLiteral("Sim");
        QTest::newRow("Não/Sim") << int(TANaoSim) << false << QStringLiteral("Não");
        QTest::newRow("its own buttons") << int(TAPersonalizado) << true << QStringLiteral("Gravar");
    }
    void questionsGetTheirEnterAnswer()
    {
        QFETCH(int, tipo);
        QFETCH(bool, resposta);
        QFETCH(QString, rotulo);
        TempAppDir pasta;
        ErrorLog::instance().setDirectory(pasta.path());
        const auto fim = qScopeGuard([] { ErrorLog::instance().reset(); });
        ConsoleDialogs dialogos;
        DialogProvider* anterior = setDialogProvider(&dialogos);
        const auto devolve = qScopeGuard([anterior] { setDialogProvider(anterior); });
        QCOMPARE(ExibeAlerta(QStringLiteral("Deseja continuar?"), TTipoAlerta(tipo), QStringLiteral("Gravar"),
                             QStringLiteral("Descartar")),
                 resposta);
        QString valor = QStringLiteral("antes");
        QVERIFY(!ObterCampo(QStringLiteral("Ativação Ifood"), QStringLiteral("Informe o código"), tcString, 0,
                            0, valor));
        QVERIFY(valor.isEmpty());
        QFile log(ErrorLog::instance().filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLocal8Bit(log.readAll());
        QVERIFY2(texto.contains(QStringLiteral("respondido \"%1\": Deseja continuar?").arg(rotulo)),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("cancelado: Informe o código")), qPrintable(texto));
    }
};

QTEST_GUILESS_MAIN(TestServico)
#include "tst_servico.moc"
