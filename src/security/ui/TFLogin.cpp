/*
 * Shows the login window: a company combo bound both ways to the shared company list, user and
 * password fields, and a Suporte button that calls a registered function. The first show defers
 * ConectarBanco to the event loop. After that the remembered credentials are loaded and, when
 * Login marks them automatic, a single-shot timer fills the fields and clicks Confirmar. confirma
 * passes the chosen company's database and the fields to Login::confirmar, then closes with mrOk
 * or empties the fields for another try.
 */
#include "security/ui/TFLogin.h"

#include "base/GuardedRunner.h"
#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "security/Login.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// One registration shared by every login window, kept in a function-local static.
std::function<void()>& suporteRegistrado()
{
    static std::function<void()> chama;
    return chama;
}
} // namespace

void RegistraSuporteLogin(std::function<void()> chamaSuporte)
{
    suporteRegistrado() = std::move(chamaSuporte);
}

TFLogin::TFLogin(QWidget* parent)
    : ModalDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      DBLookupComboBox1(new QComboBox), EdtUsuario(new QLineEdit), EdtSenha(new QLineEdit),
      BtnConfirmar(new QPushButton(QStringLiteral("&Confirmar"))),
      BtnCancelar(new QPushButton(QStringLiteral("C&ancelar"))),
      PngBitBtn1(new QPushButton(QStringLiteral("Suporte"))), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("FLogin"));
    setWindowTitle(QStringLiteral("Quorvane Integração"));
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    EdtUsuario->setObjectName(QStringLiteral("EdtUsuario"));
    EdtSenha->setObjectName(QStringLiteral("EdtSenha"));
    EdtSenha->setEchoMode(QLineEdit::Password);
    EdtSenha->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    PngBitBtn1->setObjectName(QStringLiteral("PngBitBtn1"));
    // Read once when the window is built. The click checks the registration again, so after the
    // call is removed the button does nothing.
    PngBitBtn1->setEnabled(bool(suporteRegistrado()));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    Timer1->setSingleShot(true);

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Empresa"), DBLookupComboBox1);
    campos->addRow(QStringLiteral("Usuário"), EdtUsuario);
    campos->addRow(QStringLiteral("Senha"), EdtSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(PngBitBtn1);
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    setTabOrder(DBLookupComboBox1, EdtUsuario);
    setTabOrder(EdtUsuario, EdtSenha);
    setTabOrder(EdtSenha, BtnConfirmar);
    setTabOrder(BtnConfirmar, BtnCancelar);
    resize(460, 170);
    setEnterMovesFocus(true);

    // The list follows the company list's current row and moves it when the user picks.
    ListaEmpresas& empresas = DMListaBancos().QListaEmpresas();
    DBLookupComboBox1->setModel(&empresas);
    DBLookupComboBox1->setCurrentIndex(empresas.linhaAtual());
    // The list's current row moves the combo, and the combo's pick moves the list row, which
    // bancoAtual reads in confirma.
    connect(&empresas, &ListaEmpresas::linhaAtualMudou, DBLookupComboBox1, &QComboBox::setCurrentIndex);
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, &empresas, &ListaEmpresas::setLinhaAtual);

    connectGuarded(BtnConfirmar, &QPushButton::clicked, this, QStringLiteral("TFLogin"),
                   QStringLiteral("BtnConfirmarClick"), [this] { confirma(); });
    connect(BtnCancelar, &QPushButton::clicked, this, &TFLogin::reject);
    connectGuarded(PngBitBtn1, &QPushButton::clicked, this, QStringLiteral("TFLogin"),
                   QStringLiteral("PngBitBtn1Click"), [] {
                       if (const auto& chama = suporteRegistrado())
                           chama();
                   });
    connectGuarded(Timer1, &QTimer::timeout, this, QStringLiteral("TFLogin"), QStringLiteral("Timer1Timer"),
                   [this] { entraSozinho(); });
}

void TFLogin::reject()
{
    // A cancel within the 3000 ms keeps the automatic entry from clicking Confirmar afterwards.
    Timer1->stop();
    ModalDialog::reject();
}

void TFLogin::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    // Only the first show connects; a later show of the same window does not.
    if (m_mostrado)
        return;
    m_mostrado = true;
    // Connecting may ask the user (failure alerts): let the window appear first.
    QTimer::singleShot(0, this, &TFLogin::prepara);
}

void TFLogin::prepara()
{
    if (!ConectarBanco()) {
        // An unreachable server closes the window at once, before any field is used.
        done(mrCancel);
        return;
    }
    const Login::Lembrado lembrado = Login::lembrado();
    usuarioini = lembrado.usuario;
    senhaini = lembrado.senha;
    // The credentials are kept either way, but only the timer's entry uses them.
    if (lembrado.automatico())
        Timer1->start();
    EdtUsuario->setFocus();
    m_preparado = true;
}

void TFLogin::entraSozinho()
{
    Timer1->stop();
    EdtUsuario->setText(usuarioini);
    EdtSenha->setText(senhaini);
    // Goes through the same guarded handler as the user's click.
    BtnConfirmar->click();
}

void TFLogin::confirma()
{
    Timer1->stop();
    // An empty combo sends an empty database name to Login::confirmar.
    const QString banco = DBLookupComboBox1->currentText().isEmpty()
                              ? QString()
                              : DMListaBancos().QListaEmpresas().bancoAtual();
    if (Login::confirmar(banco, EdtUsuario->text(), EdtSenha->text())) {
        hide();
        done(mrOk);
        return;
    }
    // Timer1 was stopped above, so a refused automatic entry is not tried again.
    EdtUsuario->clear();
    EdtSenha->clear();
    EdtUsuario->setFocus();
}
