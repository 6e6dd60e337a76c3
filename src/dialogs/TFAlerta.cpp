/*
 * Builds a frameless alert window: a message label, an Esc hint and a two-button row sit inside a
 * white panel framed by the dialog's own background. exibe creates one alert, prepara picks which
 * parts show, sets the captions and fits the size to the message, and exec runs it. The answer is
 * m_resposta: only BtnConfirmar sets it true, and every show resets it to false. Copy puts the
 * message on the clipboard, and other keys go to ModalDialog.
 */
#include "dialogs/TFAlerta.h"

#include "base/DialogRules.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// With no primary screen the width falls back to 800, so the message is measured at most 400
// pixels wide.
int screenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 800;
}

} // namespace

TFAlerta::TFAlerta(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), texto(new QLabel), Label2(new QLabel),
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
    texto->setTextFormat(Qt::PlainText); // messages carry outside text, never markup
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setFont(pixelFont(QStringLiteral("MS Reference Sans Serif"), 16, true));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(pixelFont(QStringLiteral("MS Reference Sans Serif"), 13, false));
    Label2->setText(QStringLiteral("Pressione ESC Para Continuar.")); // so the size counts its line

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

    connect(BtnConfirmar, &QPushButton::clicked, this, [this] {
        m_resposta = true;
        accept();
    });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] {
        m_resposta = false;
        reject();
    });
    // Only Esc or a button ends the alert; the window system's close (Alt+F4) does not.
    setCloseRequest(CloseRequest::Ignore);
    // Starts at the size alertClientSize gives for an empty measure; prepara replaces it through
    // ajustaTamanho once the real message is known.
    setFixedSize(alertClientSize(QSize(0, 0)));
}

bool TFAlerta::exibe(const QString& texto, TTipoAlerta tipo, const QString& confirma, const QString& cancela)
{
    // A local alert, destroyed as soon as its answer has been read.
    TFAlerta alerta;
    alerta.prepara(texto, tipo, confirma, cancela);
    alerta.exec();
    return alerta.resposta();
}

void TFAlerta::prepara(const QString& mensagem, TTipoAlerta tipo, const QString& confirma,
                       const QString& cancela)
{
    // TAPressioneESC shows only the Esc hint and no buttons; every other kind shows the button row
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
    // TANaoSim shares its captions with TASimNao; it differs only in which button showEvent makes
    // the default.
    case TASimNao:
    case TANaoSim:
        BtnConfirmar->setText(QStringLiteral("Sim"));
        BtnCancelar->setText(QStringLiteral("Não"));
        break;
    // Only TAPersonalizado uses the caller's captions; every other kind ignores them.
    case TAPersonalizado:
        BtnConfirmar->setText(confirma);
        BtnCancelar->setText(cancela);
        break;
    case TAPressioneESC:
        break;
    }
    texto->setText(mensagem);
    m_tipo = tipo;
    // Runs after the label's text is set, because the size is fitted to this message.
    ajustaTamanho(mensagem);
}

void TFAlerta::ajustaTamanho(const QString& mensagem)
{
    // Wraps the trimmed message within half the screen width with a practically unbounded height
    // (1 << 20 pixels), so only the width limits it. On a 1280-pixel screen the text wraps at 640
    // pixels, and trimming keeps leading or trailing blank lines from adding height.
    const QRect measured = QFontMetrics(texto->font())
                               .boundingRect(QRect(0, 0, screenWidth() / 2, 1 << 20),
                                             Qt::TextWordWrap | Qt::TextExpandTabs, mensagem.trimmed());
    QSize size = alertClientSize(measured.size());
    // The label is narrower than the measure by the frame and the margins, so it may need more
    // lines: the layout, asked at the window's width, has the final word on the height.
    layout()->activate();
    // Takes the taller of the measured size and the layout's height at that width, so the window
    // is never shorter than either.
    size.setHeight(std::max(size.height(), layout()->totalHeightForWidth(size.width())));
    setFixedSize(size);
}

void TFAlerta::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    raise();
    activateWindow();
    // Any way out other than BtnConfirmar, such as Esc or Cancelar, leaves the answer false.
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
    // Copy copies the whole message, not a selection, and is consumed here. Every other key, Esc
    // included, goes to ModalDialog.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(texto->text());
        return;
    }
    ModalDialog::keyPressEvent(event);
}
