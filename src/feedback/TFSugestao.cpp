/*
 * A "Fale Conosco" window that mails a suggestion or complaint. Each show reads the company and
 * its CNPJ from the emitter table, and the user types a name, a phone, a kind and a message.
 * BitBtn1Click builds the subject and body, takes the server and addresses from ArquivoIni's email
 * settings and starts an asynchronous SmtpSend. While m_envio is set, further clicks are ignored
 * and the inputs are locked. Two handlers take the result: one tied to the send logs it, and one
 * tied to the window alerts or offers another message. Registra and Retira add or remove Abre in
 * the list action registry.
 */
#include "feedback/TFSugestao.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "forms/AcoesLista.h"
#include "platform/data/Query.h"
#include "platform/mail/SmtpClient.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
const QString kUnidade = QStringLiteral("TFSugestao");
const QString kEnviar = QStringLiteral("&Enviar");

// Empty when the emitter table is closed or has no row.
QString campoEmitente(const char* nome)
{
    Query& emitente = DMConexao().TabEmitente();
    return emitente.isActive() && !emitente.isEmpty()
               ? emitente.fieldByName(QString::fromLatin1(nome)).asString()
               : QString();
}

// Closes and reopens the query on every call, so it reads the current row. The result is empty
// when the query has no row.
QString versaoPDV()
{
    Query& dados = DMConexao().QDadosPAF();
    dados.close();
    dados.open();
    return dados.isEmpty() ? QString() : dados.fieldByName(QStringLiteral("versao")).asString();
}

SmtpSettings servidor(const ConfiguracaoEmail& email)
{
    SmtpSettings s;
    s.host = email.host;
    s.port = email.porta;
    s.user = email.usuario;
    s.password = email.senha;
    s.caFile = email.cafile;
    // prazoEnvioMs is read for each send, so a change applies to the next send.
    s.deadlineMs = TFSugestao::prazoEnvioMs;
    return s;
}
} // namespace

// Thirty seconds unless changed.
int TFSugestao::prazoEnvioMs = 30000;

TFSugestao::TFSugestao(QWidget* parent) : ModalDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FSugestao"));
    setWindowTitle(QStringLiteral("Fale Conosco "));
    setFixedSize(543, 364);
    auto* grade = new QGridLayout(this);

    Label1 = new QLabel(QStringLiteral("Envie-nos uma mensagem para que a sua experiência ao usar o software "
                                       "Quorvane seja aprimorada, desde já agradecemos a sua colaboração."),
                        this);
    Label1->setWordWrap(true);
    QFont negrito = Label1->font();
    negrito.setPixelSize(15);
    negrito.setBold(true);
    Label1->setFont(negrito);
    grade->addWidget(Label1, 0, 0, 1, 4);

    // Puts the caption at (linha, coluna) and the edit, two columns wide, on the row below it,
    // then returns the edit.
    const auto campo = [&](const char* nome, const QString& rotulo, int linha, int coluna) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(nome));
        auto* label = new QLabel(rotulo, this);
        label->setBuddy(edit);
        grade->addWidget(label, linha, coluna);
        grade->addWidget(edit, linha + 1, coluna, 1, 2);
        return edit;
    };
    Edit2 = campo("Edit2", QStringLiteral("Empresa:"), 1, 0);
    Edit3 = campo("Edit3", QStringLiteral("CNPJ:"), 1, 2);
    Edit1 = campo("Edit1", QStringLiteral("Nome:"), 3, 0);
    Edit5 = campo("Edit5", QStringLiteral("Celular / Tel Fixo / WhatsApp"), 3, 2);
    // Company and CNPJ come from the emitter table; they cannot be edited and Tab skips them.
    for (QLineEdit* soLeitura : {Edit2, Edit3}) {
        soLeitura->setReadOnly(true);
        soLeitura->setFocusPolicy(Qt::ClickFocus);
    }
    Edit1->setMaxLength(24);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("Sugestão"), QStringLiteral("Reclamação")});
    // No kind is preselected, and BitBtn1Click refuses index -1, so the user has to choose one.
    ComboBox1->setCurrentIndex(-1);
    grade->addWidget(new QLabel(QStringLiteral("Tipo Mensagem:"), this), 5, 0);
    grade->addWidget(ComboBox1, 6, 0, 1, 2);

    MSugestao = new QPlainTextEdit(this);
    MSugestao->setObjectName(QStringLiteral("MSugestao"));
    // Tab leaves the message box instead of typing a tab character.
    MSugestao->setTabChangesFocus(true);
    grade->addWidget(new QLabel(QStringLiteral("Mensagem:"), this), 7, 0);
    grade->addWidget(MSugestao, 8, 0, 1, 4);
    grade->setRowStretch(8, 1);

    BitBtn1 = new QPushButton(kEnviar, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // With autoDefault off, Enter in a field does not send.
    BitBtn1->setAutoDefault(false);
    grade->addWidget(BitBtn1, 9, 3);
    connectGuarded(BitBtn1, &QPushButton::clicked, this, kUnidade, QStringLiteral("BitBtn1Click"),
                   [this] { BitBtn1Click(); });

    setTabOrder(Edit1, Edit5);
    setTabOrder(Edit5, ComboBox1);
    setTabOrder(ComboBox1, MSugestao);
    setTabOrder(MSugestao, BitBtn1);
}

// A send still running goes on without the window; its result is logged (BitBtn1Click).
TFSugestao::~TFSugestao() = default;

void TFSugestao::Abre()
{
    // A stack window, destroyed when exec returns even while a send is still running.
    TFSugestao janela;
    janela.exec();
}

void TFSugestao::Registra()
{
    // The registered action ignores the list's context.
    RegistraAcaoLista(AcaoLista::Contato, [](const ContextoAcao&) { Abre(); });
}

void TFSugestao::Retira()
{
    // A null action removes the registration, so the lists hide "Contato" again.
    RegistraAcaoLista(AcaoLista::Contato, nullptr);
}

void TFSugestao::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    runGuarded(kUnidade, QStringLiteral("FormShow"), [this] { FormShow(); });
}

void TFSugestao::FormShow()
{
    // Each show clears the name and the message, while the phone and the kind keep their values.
    Edit1->clear();
    MSugestao->clear();
    Edit1->setFocus();
    Edit2->setText(campoEmitente("razaosocial"));
    Edit3->setText(campoEmitente("cnpjcpf"));
    Edit2->setCursorPosition(0); // a long name shows its beginning
    versaoPDV();
}

void TFSugestao::BitBtn1Click()
{
    // A second click during a send does nothing; mostraEnvio also disables the button.
    if (m_envio)
        return;
    // The phone is optional; a name, a message and a chosen kind are required.
    if (Edit1->text().isEmpty() || MSugestao->toPlainText().isEmpty() || ComboBox1->currentIndex() < 0) {
        ExibeAlerta(
            QStringLiteral("Favor preencher o campo Nome, Tipo Mensagem e o campo Sugestão para efetuar o "
                           "envio!"),
            TAPressioneESC);
        return;
    }
    const QString pdv = versaoPDV();
    const ConfiguracaoEmail email = ArquivoIni(PastaModulosDados()).email();

    MailMessage mensagem;
    mensagem.from = email.remetente;
    mensagem.fromName = email.remetente; // the mailbox is its own sender name
    mensagem.to = QStringList{email.para};
    mensagem.cc = email.copia;
    // The subject reads like "MSG: Reclamação <empresa> CNPJ: <cnpj> NOME: <nome>".
    mensagem.subject = QStringLiteral("MSG: ") + ComboBox1->currentText() + QLatin1Char(' ') + Edit2->text() +
                       QStringLiteral(" CNPJ: ") + Edit3->text() + QStringLiteral(" NOME: ") + Edit1->text();
    mensagem.body = MSugestao->toPlainText() + QStringLiteral("  Versao Quorvane:") +
                    QStringLiteral(QV_VERSAO_PROGRAMA) + QStringLiteral(" Versao PDV:") + pdv;
    // The phone goes on its own line, and only when one was typed.
    if (!Edit5->text().isEmpty())
        mensagem.body += QStringLiteral("\nTelefone: ") + Edit5->text();

    // m_envio is a QPointer, so it turns null if the send object is destroyed.
    m_envio = SmtpSend::start(servidor(email), mensagem);
    // Logged first and whatever became of the window: the window may be gone by then.
    connect(m_envio, &SmtpSend::finished, m_envio,
            [janela = QPointer<TFSugestao>(this)](const SmtpResult& r) {
                if (!r.ok)
                    GravaLogErro(kUnidade, QString(), false,
                                 QStringLiteral("Falha no envio da mensagem: ") + r.error,
                                 QStringLiteral("BitBtn1Click"));
                else if (!janela)
                    GravaLogErro(kUnidade, QString(), false,
                                 QStringLiteral("A mensagem foi enviada depois de fechada a janela."),
                                 QStringLiteral("BitBtn1Click"));
            });
    // Tied to the window: Qt drops this connection when the window is destroyed, so envioTerminou
    // never runs without it.
    connect(m_envio, &SmtpSend::finished, this, [this](const SmtpResult& r) {
        runGuarded(kUnidade, QStringLiteral("BitBtn1Click"), [&] { envioTerminou(r); });
    });
    mostraEnvio(true);
}

void TFSugestao::envioTerminou(const SmtpResult& resultado)
{
    // Cleared before any alert or question opens its own event loop, so enviando() is false and a
    // new send can start.
    m_envio = nullptr;
    mostraEnvio(false);
    if (!resultado.ok) {
        ExibeAlerta(QStringLiteral("Não foi possível enviar a mensagem. Tente novamente mais tarde."),
                    TAPressioneESC);
        return;
    }
    // "Não", or Esc on the question, closes the window as accepted.
    if (!perguntaOutraMensagem()) {
        accept();
        return;
    }
    // Name, phone and kind stay filled in for the next message.
    MSugestao->clear();
    MSugestao->setFocus();
}

void TFSugestao::mostraEnvio(bool enviando)
{
    BitBtn1->setEnabled(!enviando);
    BitBtn1->setText(enviando ? QStringLiteral("Enviando...") : kEnviar);
    // Company and CNPJ are always read-only, so only the editable fields are locked and unlocked.
    for (QLineEdit* edit : {Edit1, Edit5})
        edit->setReadOnly(enviando);
    ComboBox1->setEnabled(!enviando);
    MSugestao->setReadOnly(enviando);
}

bool TFSugestao::perguntaOutraMensagem()
{
    QMessageBox pergunta(QMessageBox::Question, QStringLiteral("Confirmar "),
                         QStringLiteral("Você deseja enviar outra mensagem?"), QMessageBox::NoButton, this);
    QPushButton* sim = pergunta.addButton(QStringLiteral("Sim"), QMessageBox::YesRole);
    QPushButton* nao = pergunta.addButton(QStringLiteral("Não"), QMessageBox::NoRole);
    pergunta.setDefaultButton(sim);
    pergunta.setEscapeButton(nao);
    pergunta.exec();
    // Esc triggers nao, so closing the question this way counts as "Não".
    return pergunta.clickedButton() == sim;
}
