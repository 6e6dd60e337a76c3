/*
 * A small fixed-size tool dialog with two flat buttons side by side; choosing one stores its value
 * in orientacao and accepts the dialog. F9 and F10 click the matching button, so the keyboard and
 * the mouse both reach escolhe. showEvent sets orientacao back to 0 each time the dialog is shown,
 * so a reused dialog that is closed without a choice reports 0.
 */
#include "reports/TFSelecionaOrientacao.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

TFSelecionaOrientacao::TFSelecionaOrientacao(QWidget* parent) : ModalDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FSelecionaOrientacao"));
    setWindowTitle(QStringLiteral("Orientação de Impressão"));
    setFixedSize(163, 69);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Each button stretches to take half of the row and passes its own value to escolhe through
    // its clicked connection. autoDefault is off, so a button that gets focus does not become the
    // Enter default.
    const auto botao = [&](const QString& nome, const QString& legenda, const QString& dica, int valor) {
        auto* b = new QPushButton(legenda, this);
        b->setObjectName(nome);
        b->setFlat(true);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, valor] { escolhe(valor); });
        return b;
    };
    BtnRetrato = botao(QStringLiteral("BtnRetrato"), QStringLiteral("Retrato"), QStringLiteral("F9"), 0);
    BtnPaisagem = botao(QStringLiteral("BtnPaisagem"), QStringLiteral("Paisagem"), QStringLiteral("F10"), 1);
}

void TFSelecionaOrientacao::showEvent(QShowEvent* event)
{
    orientacao = 0;
    ModalDialog::showEvent(event);
}

void TFSelecionaOrientacao::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked out, so F9 or F10 from any key source counts as a plain press.
    // With Ctrl, Shift or Alt held, the key goes on to ModalDialog instead.
    const bool simples = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (simples && event->key() == Qt::Key_F9)
        BtnRetrato->click();
    else if (simples && event->key() == Qt::Key_F10)
        BtnPaisagem->click();
    else
        ModalDialog::keyPressEvent(event);
}

void TFSelecionaOrientacao::escolhe(int valor)
{
    orientacao = valor;
    accept();
}
