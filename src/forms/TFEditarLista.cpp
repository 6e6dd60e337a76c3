/*
 * Builds the column editor: the column list fills the window above a footer row holding the font
 * size box and the restore button. Enter in the font size box accepts the dialog. The restore
 * button sets Restaurar and then accepts, so after exec returns the caller tells a plain accept
 * from a restore request only by that flag.
 */
#include "forms/TFEditarLista.h"

#include "controls/CharacterFilter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFEditarLista::TFEditarLista(QWidget* parent)
    : ModalDialog(parent,
                  Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FEditarLista"));
    setWindowTitle(QStringLiteral("Alterar Coluna"));
    clCampos = new QListWidget(this);
    clCampos->setObjectName(QStringLiteral("clCampos"));
    Label1 = new QLabel(QStringLiteral("Tamanho da Fonte"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    EdtFonte = new QLineEdit(this);
    EdtFonte->setObjectName(QStringLiteral("EdtFonte"));
    EdtFonte->setValidator(new CharacterFilter(QString(), EdtFonte));
    Label1->setBuddy(EdtFonte);
    BtnRestaurar = new QPushButton(QStringLiteral("Restaurar Padrão"), this);
    BtnRestaurar->setObjectName(QStringLiteral("BtnRestaurar"));
    // Enter belongs to the font size, never to this button.
    BtnRestaurar->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(clCampos, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(Label1);
    rodape->addWidget(EdtFonte);
    rodape->addStretch(1);
    rodape->addWidget(BtnRestaurar);
    layout->addLayout(rodape);

    connect(EdtFonte, &QLineEdit::returnPressed, this, &TFEditarLista::accept);
    connect(BtnRestaurar, &QPushButton::clicked, this, [this] {
        // Restaurar is set before accept(), so it is already true when exec() returns to the
        // caller.
        Restaurar = true;
        accept();
    });
}

void TFEditarLista::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    // Focus is set after the base show, so keys act on the column list first rather than on the
    // font size box.
    clCampos->setFocus(Qt::OtherFocusReason);
}
