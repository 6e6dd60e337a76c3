/*
 * A frameless progress window, not modal, for a long run of steps. mostrar sets the range, centres
 * the window and shows it, each etapa sets the label and the bar's position, and fechar hides it.
 * mostrar and etapa both call processEvents, so the window repaints while the caller keeps the
 * event loop busy.
 */
#include "dialogs/TFStatusAtualizacao.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TFStatusAtualizacao::TFStatusAtualizacao(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      lbAguarde(new QLabel(QStringLiteral("Aguarde Realizando Atualização do Sistema."))),
      ProgressBar1(new QProgressBar), LbStatus(new QLabel)
{
    setObjectName(QStringLiteral("FStatusAtualizacao"));
    setFixedSize(593, 226);

    QFont titulo(QStringLiteral("Tahoma"));
    titulo.setPixelSize(27);
    titulo.setBold(true);
    lbAguarde->setObjectName(QStringLiteral("lbAguarde"));
    lbAguarde->setFont(titulo);
    lbAguarde->setAlignment(Qt::AlignCenter);
    lbAguarde->setWordWrap(true);

    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // The bar's own percentage is hidden, and LbStatus is laid over the bar in its place.
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumHeight(28);
    // The status label lives on the bar and fills it.
    LbStatus->setObjectName(QStringLiteral("LbStatus"));
    QFont negrito = LbStatus->font();
    negrito.setBold(true);
    LbStatus->setFont(negrito);
    LbStatus->setAlignment(Qt::AlignCenter);
    auto* naBarra = new QHBoxLayout(ProgressBar1);
    naBarra->setContentsMargins(0, 0, 0, 0);
    naBarra->addWidget(LbStatus);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbAguarde, 1);
    layout->addWidget(ProgressBar1);
}

void TFStatusAtualizacao::mostrar(int maximo)
{
    LbStatus->setText(QStringLiteral("Atualizando Banco de Dados"));
    ProgressBar1->setRange(0, maximo);
    ProgressBar1->setValue(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    show();
    raise();
    QCoreApplication::processEvents();
}

void TFStatusAtualizacao::etapa(const QString& texto, int posicao)
{
    LbStatus->setText(texto);
    // QProgressBar ignores a position outside 0..maximo and keeps the previous one.
    ProgressBar1->setValue(posicao);
    QCoreApplication::processEvents();
}

void TFStatusAtualizacao::fechar()
{
    // The window is only hidden, so mostrar can show it again.
    hide();
}
