/*
 * A modal window that asks for one value under a title and a prompt. obter builds it, prepara
 * stores the PedidoCampo, and each showEvent applies the request: password echo for tcSenha and
 * initial text from initialEntryText, all selected. acceptsCharacter checks every printable
 * keystroke and every pasted character against the operation, the current text and the maximum
 * length. Confirmar checks the minimum length before it closes with mrConfirmar.
 */
#include "dialogs/TFObterCampo.h"

#include "base/DialogRules.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Starting width and height of the window; the keyboard panel's fixed height is kAlturaTeclado.
constexpr int kLargura = 617;
constexpr int kAltura = 386;
constexpr int kAlturaTeclado = 180;

QFont tahoma(int pixels)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    return font;
}

} // namespace

TFObterCampo::TFObterCampo(QWidget* parent)
    : ModalDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), lbTitulo(new QLabel),
      Edit1(new QLineEdit), btnConfirmar(new QPushButton(QStringLiteral("&Confirmar"))),
      btnCancelar(new QPushButton(QStringLiteral("C&ancelar"))), pnTeclado(new QFrame)
{
    setObjectName(QStringLiteral("FObterCampo"));
    lbTitulo->setObjectName(QStringLiteral("lbTitulo"));
    lbTitulo->setTextFormat(Qt::PlainText);
    lbTitulo->setFont(tahoma(19));
    lbTitulo->setAlignment(Qt::AlignCenter);
    lbTitulo->setWordWrap(true);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFont(tahoma(21));
    Edit1->setContextMenuPolicy(Qt::NoContextMenu); // pasting goes through the key filter
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    Edit1->installEventFilter(this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Enter presses Confirmar, so it also goes through the minimum-length check.
    btnConfirmar->setDefault(true);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* grupo = new QGroupBox;
    grupo->setObjectName(QStringLiteral("GroupBox1"));
    auto* campo = new QVBoxLayout(grupo);
    campo->addWidget(lbTitulo, 1);
    campo->addWidget(Edit1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    botoes->addStretch();

    // The on-screen keyboard's place; this program never shows it (hidden on show).
    pnTeclado->setObjectName(QStringLiteral("pnTeclado"));
    pnTeclado->setFixedHeight(kAlturaTeclado);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grupo, 1);
    layout->addLayout(botoes);
    layout->addWidget(pnTeclado);
    resize(kLargura, kAltura);
    setKeyboardPanel(KeyboardPanel::Below);

    connect(btnConfirmar, &QPushButton::clicked, this, &TFObterCampo::confirma);
    connect(btnCancelar, &QPushButton::clicked, this, &TFObterCampo::reject);
}

bool TFObterCampo::obter(const PedidoCampo& pedido, QString& valor)
{
    TFObterCampo janela;
    janela.prepara(pedido);
    // Cancelar, Esc or the close button give a result other than mrConfirmar, and the entry is
    // then discarded.
    const bool confirmado = janela.exec() == mrConfirmar;
    valor = confirmado ? janela.Edit1->text() : QString();
    return confirmado;
}

void TFObterCampo::prepara(const PedidoCampo& pedido)
{
    // Showing, filtering, pasting and confirming all read m_pedido, so prepara must be called
    // before exec.
    m_pedido = pedido;
    setWindowTitle(pedido.titulo);
    lbTitulo->setText(pedido.prompt);
}

void TFObterCampo::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    const bool senha = m_pedido.operacao == tcSenha;
    Edit1->setEchoMode(senha ? QLineEdit::Password : QLineEdit::Normal);
    // The text is set here and not in prepara, so each show starts again from the initial value.
    Edit1->setText(initialEntryText(m_pedido.operacao, m_pedido.valorInicial));
    Edit1->setFocus();
    Edit1->selectAll(); // typing replaces what the window opened with
}

bool TFObterCampo::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in Edit1 are filtered; all other events follow the default handling.
    if (watched != Edit1 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste)) {
        cola();
        // The paste is consumed even when cola inserts nothing, so the line edit never pastes on
        // its own.
        return true;
    }
    // Shortcuts and movement keys carry no printable text and pass untouched.
    const QString typed = key->text();
    if (typed.size() != 1 || !typed.at(0).isPrint())
        return false;
    // Returning true swallows the key. acceptsCharacter sees the text before the character is
    // added.
    return !acceptsCharacter(m_pedido.operacao, typed.at(0), Edit1->text(), m_pedido.tamanhoMaximo);
}

void TFObterCampo::cola()
{
    const QString texto = QGuiApplication::clipboard()->text();
    // Each character is checked against the text as it grows with earlier inserts, so a limit is
    // applied one character at a time. The first insert replaces any selection at the cursor.
    for (const QChar c : texto) {
        if (c.isPrint() && acceptsCharacter(m_pedido.operacao, c, Edit1->text(), m_pedido.tamanhoMaximo))
            Edit1->insert(QString(c));
    }
}

void TFObterCampo::confirma()
{
    // Too short: an alert shows, focus goes back to the entry, and the window stays open.
    if (!meetsMinimumLength(Edit1->text(), m_pedido.tamanhoMinimo)) {
        ExibeAlerta(minimumLengthMessage(m_pedido.tamanhoMinimo), TAPressioneESC);
        Edit1->setFocus();
        return;
    }
    done(mrConfirmar);
}
