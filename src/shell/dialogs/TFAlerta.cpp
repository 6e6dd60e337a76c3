/*
 * A frameless modal alert dialog. exibe builds one on the stack, prepara sizes it to the message
 * and labels or hides the buttons, exec shows it, and resposta reports the answer. showEvent
 * resets the answer to false and chooses the default button. Because of that reset, Esc, which
 * rejects, always answers no. Keyboard handling copies the message on the copy shortcut and
 * swallows Alt+F4. closeEvent ignores closes coming from the window manager, so only a button or
 * Esc ends the alert.
 */
#include "shell/dialogs/TFAlerta.h"

#include "shell/base/DialogRules.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Without a primary screen, measuring and centring fall back to an 800x600 area at the origin.
QRect screenGeometry()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 800, 600);
}

} // namespace

TFAlerta::TFAlerta(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), texto(new QLabel), Label2(new QLabel),
      GridPanel1(new QWidget), BtnConfirmar(new QPushButton), BtnCancelar(new QPushButton)
{
    setObjectName(QStringLiteral("FAlerta"));
    // The coloured dialog background shows as a 3-pixel frame around the white panel.
    setStyleSheet(QStringLiteral("TFAlerta { background: #1f4e79; } #Panel2 { background: white; }"));

    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("Panel2"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(3, 3, 3, 3);
    outer->addWidget(panel);

    texto->setObjectName(QStringLiteral("texto"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(pixelFont(QStringLiteral("MS Reference Sans Serif"), 16, true));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(pixelFont(QStringLiteral("MS Reference Sans Serif"), 13, false));

    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    auto* grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(BtnConfirmar, 0, 0, Qt::AlignRight);
    grid->addWidget(BtnCancelar, 0, 1, Qt::AlignLeft);

    auto* inner = new QVBoxLayout(panel);
    inner->addWidget(texto, 1);
    inner->addWidget(Label2);
    inner->addWidget(GridPanel1);

    // The answer is stored before accept or reject, because exec returns only after the dialog is
    // finished.
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] {
        m_resposta = true;
        accept();
    });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] {
        m_resposta = false;
        reject();
    });
    // The constructor sizes the dialog for an empty message; prepara resizes it once the text is
    // known.
    setFixedSize(alertClientSize(QSize(0, 0)));
}

bool TFAlerta::exibe(const QString& texto, TTipoAlerta tipo, const QString& confirma, const QString& cancela)
{
    // The dialog has no parent and lives only for this call, so its answer is read before it is
    // destroyed.
    TFAlerta alerta;
    alerta.prepara(texto, tipo, confirma, cancela);
    alerta.exec();
    return alerta.resposta();
}

void TFAlerta::prepara(const QString& mensagem, TTipoAlerta tipo, const QString& confirma,
                       const QString& cancela)
{
    const QRect screen = screenGeometry();
    // The text is wrapped at half the screen width with an effectively unlimited height (1 << 20
    // pixels), so only its width is capped. It is trimmed so surrounding blank lines add no
    // height.
    const QRect measured = QFontMetrics(texto->font())
                               .boundingRect(QRect(0, 0, screen.width() / 2, 1 << 20),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, mensagem.trimmed());
    setFixedSize(alertClientSize(measured.size()));
    // Subtracting the dialog's own centre from the screen's centre gives the top-left corner that
    // centres it.
    move(screen.center() - rect().center());

    // TAPressioneESC shows no buttons, only Label2's ESC hint; every other type shows both buttons
    // and hides the hint.
    const bool semBotoes = tipo == TAPressioneESC;
    BtnConfirmar->setVisible(!semBotoes);
    BtnCancelar->setVisible(!semBotoes);
    GridPanel1->setVisible(!semBotoes);
    Label2->setVisible(semBotoes);
    switch (tipo) {
    case TAConfirmaCancela:
        BtnConfirmar->setText(QStringLiteral("Confirmar"));
        BtnCancelar->setText(QStringLiteral("Cancelar"));
        break;
    case TASimNao:
    // TASimNao and TANaoSim get the same labels; they differ only in which button showEvent
    // focuses.
    case TANaoSim:
        BtnConfirmar->setText(QStringLiteral("Sim"));
        BtnCancelar->setText(QStringLiteral("Não"));
        break;
    case TAPersonalizado:
        BtnConfirmar->setText(confirma);
        BtnCancelar->setText(cancela);
        break;
    case TAPressioneESC:
        break;
    }
    texto->setText(mensagem);
    m_tipo = tipo;
}

void TFAlerta::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
    // Reset on every show, so an alert closed by Esc answers false even if the dialog was shown
    // before.
    m_resposta = false;
    if (m_tipo != TAPressioneESC) {
        // Enter answers with the focused button, so TANaoSim's Enter means "Não".
        QPushButton* foco = m_tipo == TANaoSim ? BtnCancelar : BtnConfirmar;
        foco->setDefault(true);
        foco->setFocus();
    }
    Label2->setText(QStringLiteral("Pressione ESC Para Continuar."));
}

void TFAlerta::keyPressEvent(QKeyEvent* event)
{
    // The copy shortcut puts the message on the clipboard and is consumed here, so it never
    // reaches QDialog.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(texto->text());
        return;
    }
    // Alt+F4 is consumed here; any other key goes on to QDialog, which handles Enter and Esc.
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier))
        return;
    QDialog::keyPressEvent(event);
}

void TFAlerta::closeEvent(QCloseEvent* event)
{
    // Only Esc or a button ends the alert; the window manager's close (Alt+F4) does not.
    if (event->spontaneous())
        event->ignore();
    else
        QDialog::closeEvent(event);
}
