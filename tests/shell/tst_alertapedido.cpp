// The new-order notification from end to end: the worker stores orders from the simulator in a
// real company database, and the main window (offscreen, so without a tray) shows what was
// stored, with a recorded sound request; a row the database refused is not announced until it
// is written. The sound repeats each minute of the test's clock until the user looks.
#include "CenarioIfood.h"
#include "ifood/FrenteTrabalhadorIfood.h"
#include "shell/AlertSound.h"
#include "shell/OrderAlert.h"
#include "shell/SoundEffectAlert.h"
#include "shell/TFPrincipal.h"
#include "shell/ToneWav.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

using namespace ifoodsim;

namespace {

class SonsGravados : public AlertSound
{
public:
    explicit SonsGravados(int& pedidos) : m_pedidos(pedidos) {}
    void play() override { ++m_pedidos; }

private:
    int& m_pedidos;
};

// The program's two halves as the shell joins them, the sound recorded and the clock the test's.
struct Programa
{
    Programa(CenarioIfood& c, int& sons, QDateTime& agora)
    {
        ConfiguracaoIfood cfg = c.configuracao();
        cfg.relogio = {}; // the worker runs on its own thread
        integracao = std::make_unique<FrenteTrabalhadorIfood>(c.banco().settings(), cfg);
        janela = std::make_unique<TFPrincipal>(integracao.get());
        janela->setAtrasoInicio(0);
        janela->setAlerta(new OrderAlert(std::make_unique<SonsGravados>(sons), [&agora] { return agora; }));
        janela->show();
    }
    ~Programa() { integracao->encerrar(); }
    QString aviso() const
    {
        return janela->lbNovoPedido->isVisible() ? janela->lbNovoPedido->text() : QString();
    }

    std::unique_ptr<FrenteTrabalhadorIfood> integracao;
    std::unique_ptr<TFPrincipal> janela;
};

// The notification's text as the stored document gives it.
QString textoEsperado(const QJsonObject& pedido)
{
    return QStringLiteral("Novo pedido iFood #%1\n%2 - R$\u00A0%3")
        .arg(pedido["displayId"].toString(), pedido["customer"].toObject()["name"].toString(),
             QLocale(QLocale::Portuguese, QLocale::Brazil)
                 .toString(pedido["total"].toObject()["orderAmount"].toDouble(), 'f', 2));
}

} // namespace

class TestAlertaPedido : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;
    int sons = 0;
    QDateTime agora = QDateTime::currentDateTime();

    // Rows of the orders listed in `recusados` are refused by the database, as a trigger of
    // another program could.
    void recusaLinhas()
    {
        c->admin().exec(QStringLiteral("create table recusados (orderid text)"));
        c->admin().exec(
            QStringLiteral("create function recusa() returns trigger language plpgsql as $$ begin "
                           "if exists (select 1 from recusados where orderid = new.orderid) then "
                           "raise exception 'pedido recusado'; end if; return new; end $$"));
        c->admin().exec(QStringLiteral("create trigger trrecusa before insert or update on polling for each "
                                       "row execute function recusa()"));
    }

private slots:
    void init()
    {
        c = std::make_unique<CenarioIfood>();
        c->ativa();
        sons = 0;
    }
    void cleanup() { c.reset(); }

    void pedidoGravadoEAnunciado_data()
    {
        QTest::addColumn<int>("aceitos");
        QTest::addColumn<int>("recusados");
        QTest::newRow("um pedido") << 1 << 0;
        QTest::newRow("dois juntos") << 2 << 0;
        QTest::newRow("cinco juntos") << 5 << 0;
        QTest::newRow("linha recusada") << 0 << 1;
        QTest::newRow("um gravado, um recusado") << 1 << 1;
    }
    void pedidoGravadoEAnunciado()
    {
        QFETCH(int, aceitos);
        QFETCH(int, recusados);
        recusaLinhas();
        QStringList ids, recusadosIds;
        for (int i = 0; i < aceitos; ++i)
            ids << c->novoPedido();
        for (int i = 0; i < recusados; ++i) {
            recusadosIds << c->novoPedido();
            c->admin().exec(QStringLiteral("insert into recusados values (:o)"),
                            {{"o", recusadosIds.last()}});
        }
        Programa p(*c, sons, agora);
        p.janela->showMinimized();
        QSignalSpy ciclos(p.integracao.get(), &FrenteTrabalhadorIfood::pollingConcluido);
        QVERIFY(aguarda([&] { return ciclos.size() >= 2; }));

        QCOMPARE(c->polling().size(), aceitos);
        if (aceitos == 0) {
            QCOMPARE(p.aviso(), QString());
            QCOMPARE(sons, 0);
        } else if (aceitos == 1) {
            QCOMPARE(p.aviso(), textoEsperado(c->sim().orderDocument(ids.first())));
            QCOMPARE(sons, 1);
        } else {
            const QStringList linhas = p.aviso().split(QLatin1Char('\n'));
            QCOMPARE(linhas.value(0), QStringLiteral("%1 novos pedidos iFood").arg(aceitos));
            // The window lists three orders at most; the tray's notification lists them all.
            QCOMPARE(linhas.size(), std::min(aceitos, 3) + 1);
            if (aceitos > 3)
                QCOMPARE(linhas.last(), QStringLiteral("…"));
            for (const QString& id : ids.mid(0, aceitos > 3 ? 2 : aceitos))
                QVERIFY(p.aviso().contains(QLatin1Char('#') +
                                           c->sim().orderDocument(id)["displayId"].toString() +
                                           QLatin1Char(' ')));
            QCOMPARE(sons, 1);
        }
        // Without a tray the window came to the front for it, which is no look by the user.
        QCOMPARE(p.janela->isMinimized(), aceitos == 0);
        QCOMPARE(p.janela->alerta()->pending(), aceitos > 0);

        if (recusados == 0)
            return;
        QVERIFY(c->textoDoLog().contains(QStringLiteral("pedido recusado")));
        // Once the row is written, the order is announced after all.
        c->admin().exec(QStringLiteral("delete from recusados"));
        const QString esperado = textoEsperado(c->sim().orderDocument(recusadosIds.first()));
        QVERIFY(aguarda([&] { return p.aviso() == esperado; }, 15000));
        QCOMPARE(sons, aceitos + 1);
        // A later event of a stored order is no new order.
        c->novoEvento(recusadosIds.first(), OrderStage::Confirmed);
        QVERIFY(aguarda([&] { return c->polling().value(recusadosIds.first())["code"] == "CFM"; }));
        ciclos.clear();
        QVERIFY(aguarda([&] { return ciclos.size() >= 1; }));
        QCOMPARE(sons, aceitos + 1);
    }

    // The sound comes again each minute while nobody looks, and stops once someone does.
    void somRepeteAteSerVisto_data()
    {
        QTest::addColumn<QString>("gesto");
        QTest::newRow("clique no aviso") << "clique";
        QTest::newRow("tecla na janela") << "tecla";
        QTest::newRow("janela restaurada") << "restaurada";
    }
    void somRepeteAteSerVisto()
    {
        QFETCH(QString, gesto);
        c->novoPedido();
        Programa p(*c, sons, agora);
        QVERIFY(aguarda([&] { return sons == 1; }));
        OrderAlert& alerta = *p.janela->alerta();
        const auto minutos = [&](double m) {
            agora = agora.addMSecs(qint64(m * OrderAlert::kRepeatMs));
            alerta.tick();
        };
        minutos(59.0 / 60);
        QCOMPARE(sons, 1);
        minutos(1.0 / 60);
        QCOMPARE(sons, 2);
        minutos(1);
        QCOMPARE(sons, 3);
        if (gesto == QLatin1String("clique"))
            QTest::mouseClick(p.janela->lbNovoPedido, Qt::LeftButton);
        else if (gesto == QLatin1String("tecla"))
            QTest::keyClick(p.janela.get(), Qt::Key_Shift);
        else {
            p.janela->showMinimized();
            QVERIFY(alerta.pending()); // minimising is no look
            p.janela->showNormal();
        }
        QVERIFY(!alerta.pending());
        minutos(5);
        QCOMPARE(sons, 3);
        // The next order rings again.
        c->novoPedido();
        QVERIFY(aguarda([&] { return sons == 4; }));
        QVERIFY(alerta.pending());
    }

    // A cashier typing in another window of the program keeps the keyboard: the order waits in the
    // main window, which neither comes forward nor leaves the task bar.
    void pedidoNaoTomaOTeclado_data()
    {
        QTest::addColumn<bool>("minimizada");
        QTest::newRow("janela principal aberta") << false;
        QTest::newRow("janela principal minimizada") << true;
    }
    void pedidoNaoTomaOTeclado()
    {
        QFETCH(bool, minimizada);
        Programa p(*c, sons, agora);
        if (minimizada)
            p.janela->showMinimized();
        QDialog filtro;
        filtro.setWindowTitle(QStringLiteral("Filtro Relatório"));
        auto* campo = new QLineEdit(&filtro);
        filtro.show();
        filtro.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&filtro));
        campo->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Cuia"));

        const QString id = c->novoPedido();
        QVERIFY(aguarda([&] { return sons == 1; }));
        QCOMPARE(p.aviso().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("Novo pedido iFood #") + c->sim().orderDocument(id)["displayId"].toString());
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), &filtro);
        QCOMPARE(QApplication::focusWidget(), campo);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ba"));
        QCOMPARE(campo->text(), QStringLiteral("Cuiaba"));
        QCOMPARE(p.janela->isMinimized(), minimizada);
        QVERIFY(p.janela->alerta()->pending());
    }

    // Qt Multimedia playing the program's own tone: where the machine has no audio device, or
    // the file cannot be played, the failure is logged once however often the sound is asked for.
    void somRealFalhaRegistradaUmaVez_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::newRow("tom do programa") << QByteArray();
        QTest::newRow("arquivo que não é som") << QByteArray("isto não é um WAV");
    }
    void somRealFalhaRegistradaUmaVez()
    {
        QFETCH(QByteArray, arquivo);
        QTemporaryFile som;
        if (!arquivo.isEmpty()) {
            QVERIFY(som.open());
            som.write(arquivo);
            som.flush();
        }
        SoundEffectAlert alerta(arquivo.isEmpty() ? QString() : som.fileName(), 50);
        for (int i = 0; i < 3; ++i) {
            alerta.play();
            QTest::qWait(300);
        }
        const int falhas = int(c->textoDoLog().count(QStringLiteral("Som do alerta de novo pedido")));
        const bool semAudio = QMediaDevices::defaultAudioOutput().isNull();
        QCOMPARE(falhas, (semAudio || !arquivo.isEmpty()) ? 1 : 0);
    }

    void tomEUmWavValido()
    {
        const QByteArray wav = ToneWav(8000);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QDataStream in(wav.mid(16, 28));
        in.setByteOrder(QDataStream::LittleEndian);
        quint32 tamanhoFmt, taxa, bytesPorSegundo, tamanhoDados;
        quint16 formato, canais, bloco, bits;
        QByteArray marca(4, '\0');
        in >> tamanhoFmt >> formato >> canais >> taxa >> bytesPorSegundo >> bloco >> bits;
        in.readRawData(marca.data(), 4);
        in >> tamanhoDados;
        QCOMPARE(formato, quint16(1));
        QCOMPARE(canais, quint16(1));
        QCOMPARE(taxa, 8000u);
        QCOMPARE(bits, quint16(16));
        QCOMPARE(marca, QByteArray("data"));
        QCOMPARE(qsizetype(tamanhoDados), wav.size() - 44);
        // About half a second, and not silence.
        QVERIFY(tamanhoDados > 8000 && tamanhoDados < 16000);
        QVERIFY(wav.mid(44).count('\0') < wav.size() / 2);
    }
};

QTEST_MAIN(TestAlertaPedido)
#include "tst_alertapedido.moc"
