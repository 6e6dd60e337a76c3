/*
 * Qt Test suite for the company window (TFEmitente) opened by UCEmitente::ChamaEmitente. The
 * kEmpresa column-value table is used both to insert the company row and to check what each field
 * shows. The semEspaco overloads compare a widget's width with the width its current text needs.
 * Each test seeds or deletes the emitente row, closes TabEmitente so the window reads it again,
 * and drives the window through a NextModal callback. The window is left by clicking Cancelar,
 * found by its visible text, or by a close gesture. Afterwards the test compares alerts and table
 * contents.
 */
#include "ApoioModulos.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/emitente/TFEmitente.h"
#include "modules/emitente/UCEmitente.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>
#include <memory>

namespace {
// A company as a shop registers it, every text as long as a real one gets.
const std::pair<const char*, const char*> kEmpresa[] = {
    {"razaosocial", "Comércio de Alimentos e Restaurante Sabor do Cerrado Ltda ME"},
    {"nomefantasia", "Restaurante e Pizzaria Sabor do Cerrado"},
    {"logradouro", "Avenida Governador Júlio José de Campos"},
    {"numero", "1234 Fds"},
    {"complemento", "Sala 1203B"},
    {"bairro", "Jardim das Américas Segunda Etapa Norte"},
    {"cep", "78043-405"},
    {"telefone", "(65) 3322-1100"},
    {"fax", "(65) 3322-1101"},
    {"celular", "(65) 99988-7766"},
    {"responsavel", "Maria Aparecida dos Santos Albuquerque"},
    {"cnaeprimario", "5611-2/01"},
    {"cnaesecundario", "5611-2/03"},
    {"cnpjcpf", "11.222.333/0001-81"},
    {"inscricaoestadualrg", "13.345.678-9"},
    {"inscricaomunicipal", "0012345678"},
    {"email", "financeiro@restaurantesabordocerrado.com.br"},
    {"site", "https://www.restaurantesabordocerrado.com.br"},
    {"cpfresponsavel", "123.456.789-09"},
    {"cei", "123456789012"},
};

// Room an edit has for its text, against the room its text takes (frame, margins, cursor).
QString semEspaco(const QLineEdit& e)
{
    // Needed width = text advance + 2*2 + 1 + both text margins + both contents margins + the
    // frame on both sides. For example, a 200 px text with no margins and a style frame width of 1
    // needs 200+4+1+2 = 207. A 205 px edit then yields "name: 205 < 207", while fitting returns an
    // empty string.
    const QMargins texto = e.textMargins();
    const QMargins conteudo = e.contentsMargins();
    const int moldura =
        e.hasFrame() ? 2 * e.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &e) : 0;
    const int precisa = QFontMetrics(e.font()).horizontalAdvance(e.text()) + 2 * 2 + 1 + texto.left() +
                        texto.right() + conteudo.left() + conteudo.right() + moldura;
    return e.width() >= precisa
               ? QString()
               : QStringLiteral("%1: %2 < %3").arg(e.objectName()).arg(e.width()).arg(precisa);
}

QString semEspaco(const QComboBox& c)
{
    // Fills the option as painting the combo would, so the style reports the real width of the
    // edit area, which excludes the arrow button. The text needs its advance plus 4 px.
    QStyleOptionComboBox opcao;
    opcao.initFrom(&c);
    opcao.editable = c.isEditable();
    opcao.frame = c.hasFrame();
    opcao.currentText = c.currentText();
    const int tem =
        c.style()->subControlRect(QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, &c).width();
    const int precisa = QFontMetrics(c.font()).horizontalAdvance(c.currentText()) + 4;
    return tem >= precisa ? QString()
                          : QStringLiteral("%1: %2 < %3").arg(c.objectName()).arg(tem).arg(precisa);
}

// What the window system sends for the title bar's close and Alt+F4.
void pedeFechamento(QWidget& janela)
{
    QCloseEvent fecho;
    // Sent to the QWindow rather than the widget, so the event takes the same route into the
    // widget as a close coming from the platform.
    QApplication::sendEvent(janela.windowHandle(), &fecho);
}

QPushButton* botao(const TFEmitente& j, const QString& texto)
{
    // Compares the whole text, mnemonic included, such as "C&ancelar". Returns nullptr when no
    // button has that text.
    for (QPushButton* b : j.findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}
} // namespace

// The company window ("Emitente"): its fields at the window's size, its required fields, its
// lookups and the ways out of it.
class TestEmitente : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    void registraEmpresa()
    {
        QStringList colunas, valores;
        // Columns and quoted values are built in the same order, so join pairs each value with its
        // column.
        for (const auto& [coluna, valor] : kEmpresa) {
            colunas << QString::fromLatin1(coluna);
            valores << QLatin1Char('\'') + QString::fromUtf8(valor) + QLatin1Char('\'');
        }
        // City 2 and regime 4 are the longest names seeded, so the two combos are measured with
        // their longest texts.
        banco(QStringLiteral("delete from emitente; insert into emitente (codcidade, codregime, %1) values "
                             "(2, 4, %2)")
                  .arg(colunas.join(QLatin1Char(',')), valores.join(QLatin1Char(','))));
        // Closing TabEmitente makes the window's next open read the row just written.
        DMConexao().TabEmitente().close();
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        banco(QStringLiteral(
            "delete from emitente; delete from cidade; delete from regimetributario;"
            "insert into cidade (codcidade, nomecidade, uf) values (1, 'Sinop', 'MT'),"
            " (2, 'Santo Antônio do Leverger', 'MT');"
            "insert into regimetributario (codregime, nomeregime) values (1, 'Simples Nacional'),"
            " (2, 'Lucro Real'), (3, 'Lucro Presumido'),"
            " (4, 'Simples Nacional - Excesso de Sublimite')"));
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void everyFieldShowsItsWholeValue()
    {
        registraEmpresa();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Operação Cancelada Com Sucesso!"
        QStringList estreitos;
        NextModal<TFEmitente> cadastro([&](TFEmitente& j) {
            // Two checks per field: a value cut short by the edit shows as a different text, and a
            // value that fits the data but not the width shows in semEspaco.
            for (const auto& [coluna, valor] : kEmpresa) {
                const TDBEditC* e = j.campo(QString::fromLatin1(coluna));
                if (e->text() != QString::fromUtf8(valor))
                    estreitos << QStringLiteral("%1 mostra %2").arg(e->objectName(), e->text());
                if (const QString falta = semEspaco(*e); !falta.isEmpty())
                    estreitos << falta;
            }
            // The casts select the QComboBox overload of semEspaco for both lookups.
            for (const QComboBox* c :
                 {static_cast<QComboBox*>(j.DBLCidade), static_cast<QComboBox*>(j.DBLRegimeTributario)})
                if (const QString falta = semEspaco(*c); !falta.isEmpty())
                    estreitos << falta;
            QTest::mouseClick(botao(j, QStringLiteral("C&ancelar")), Qt::LeftButton);
        });
        UCEmitente::ChamaEmitente();
        // An empty list means every field passed. On failure the list names each field and its
        // numbers.
        QCOMPARE(estreitos, QStringList{});
    }

    void closingTheWindowIsCancelar_data()
    {
        // 0 sends a close event as the window system does, 1 calls close(), and 2 presses Alt+F4
        // on the field.
        QTest::addColumn<int>("gesto");
        QTest::newRow("the window system's close request") << 0;
        QTest::newRow("close()") << 1;
        QTest::newRow("Alt+F4 where no window manager takes it") << 2;
    }

    void closingTheWindowIsCancelar()
    {
        QFETCH(int, gesto);
        registraEmpresa();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        bool aberta = true;
        NextModal<TFEmitente> cadastro([&](TFEmitente& j) {
            TDBEditC* nome = j.campo(QStringLiteral("nomefantasia"));
            // The name is changed first, so a close that saved would show in the database check
            // below.
            nome->setFocus();
            nome->selectAll();
            QTest::keyClicks(nome, QStringLiteral("Outro Nome"));
            if (gesto == 0)
                pedeFechamento(j);
            else if (gesto == 1)
                j.close();
            else
                QTest::keyClick(nome, Qt::Key_F4, Qt::AltModifier);
            // A window still open after the gesture is rejected so the modal call returns and the
            // test fails on !aberta instead of hanging.
            aberta = j.isVisible();
            if (aberta)
                j.reject();
        });
        UCEmitente::ChamaEmitente();
        QVERIFY(!aberta);
        // Any closing gesture must give the same single cancel confirmation as Cancelar.
        QCOMPARE(dialogs.alertTexts(), QStringList{"Operação Cancelada Com Sucesso!"});
        QCOMPARE(banco(QStringLiteral("select nomefantasia from emitente")).toString(),
                 QStringLiteral("Restaurante e Pizzaria Sabor do Cerrado"));
    }

    void aCompanyWithoutTaxRegimeIsRefused()
    {
        // With no company row, the window opens empty for a new one. Closing TabEmitente keeps an
        // earlier row from being shown.
        banco(QStringLiteral("delete from emitente"));
        DMConexao().TabEmitente().close();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true); // the refusal, then "Operação Cancelada Com Sucesso!"
        QStringList passos;
        NextModal<TFEmitente> cadastro([&](TFEmitente& j) {
            // Every text field and the city are filled; only the tax regime is left empty.
            for (const auto& [coluna, valor] : kEmpresa) {
                TDBEditC* e = j.campo(QString::fromLatin1(coluna));
                e->setFocus();
                digita(e, QString::fromUtf8(valor));
            }
            escolheNaLista(j.DBLCidade, 1);
            QTest::mouseClick(botao(j, QStringLiteral("&Confirmar")), Qt::LeftButton);
            // arg(bool) writes 1 or 0, so "aberta:1 foco:1" means the window stayed open and focus
            // moved to the regime lookup.
            passos << QStringLiteral("aberta:%1 foco:%2")
                          .arg(j.isVisible())
                          .arg(j.focusWidget() == j.DBLRegimeTributario);
            QTest::mouseClick(botao(j, QStringLiteral("C&ancelar")), Qt::LeftButton);
        });
        UCEmitente::ChamaEmitente();
        QCOMPARE(passos, QStringList{"aberta:1 foco:1"});
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Verifique Os Campos Em Negrito!", "Operação Cancelada Com Sucesso!"}));
        // The refused confirmation inserted nothing.
        QCOMPARE(banco(QStringLiteral("select count(*) from emitente")).toInt(), 0);
    }

    void theTaxRegimesAreListedByName()
    {
        registraEmpresa();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        QStringList regimes;
        NextModal<TFEmitente> cadastro([&](TFEmitente& j) {
            // Item texts are read in display order. The regimes were inserted with codes in
            // another order, so alphabetical text shows the list is sorted by name.
            for (int i = 0; i < j.DBLRegimeTributario->count(); ++i)
                regimes << j.DBLRegimeTributario->itemText(i);
            QTest::mouseClick(botao(j, QStringLiteral("C&ancelar")), Qt::LeftButton);
        });
        UCEmitente::ChamaEmitente();
        QCOMPARE(regimes, QStringList({"Lucro Presumido", "Lucro Real", "Simples Nacional",
                                       "Simples Nacional - Excesso de Sublimite"}));
    }

    // A field the user may not change (a denied right): its lookup is disabled and its search
    // button opens nothing.
    void aReadOnlyLookupIsDisabledAndSearchesNothing()
    {
        registraEmpresa();
        Query& emitente = DMConexao().TabEmitente();
        // The field is made read-only on the opened query before the window opens. It is reset
        // after the call returns, so later tests find it writable again.
        emitente.open();
        emitente.setFieldReadOnly(QStringLiteral("codcidade"), true);
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        QStringList passos;
        NextModal<TFEmitente> cadastro([&](TFEmitente& j) {
            passos << QStringLiteral("habilitada:%1").arg(j.DBLCidade->isEnabled());
            // A search that opened would be closed at once and noted.
            NextModal<TFPesquisaCidade> pesquisa([&passos](TFPesquisaCidade& p) {
                passos << QStringLiteral("pesquisa aberta");
                p.reject();
            });
            QTest::mouseClick(j.btnPesquisaCidade, Qt::LeftButton);
            // The pause gives a search window opened through queued events time to appear before
            // passos is read.
            QTest::qWait(100);
            // The lookup must still show the seeded city 2 as "name - UF".
            passos << j.DBLCidade->currentText();
            QTest::mouseClick(botao(j, QStringLiteral("C&ancelar")), Qt::LeftButton);
        });
        UCEmitente::ChamaEmitente();
        emitente.setFieldReadOnly(QStringLiteral("codcidade"), false);
        QCOMPARE(passos, QStringList({"habilitada:0", "Santo Antônio do Leverger - MT"}));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(TestEmitente)
#include "tst_emitente.moc"
