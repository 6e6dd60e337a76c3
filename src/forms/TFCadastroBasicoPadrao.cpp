/*
 * Detail register window that adds only one step to its base: focusing the first panel control
 * each time it is shown.
 */
#include "forms/TFCadastroBasicoPadrao.h"

TFCadastroBasicoPadrao::TFCadastroBasicoPadrao(QWidget* parent)
    : RegisterDialog(QStringLiteral("Cadastro Basico Padrão"), QStringLiteral("FCadastroBasicoPadrao"),
                     parent)
{}

void TFCadastroBasicoPadrao::showEvent(QShowEvent* event)
{
    RegisterDialog::showEvent(event);
    focusFirstControl();
}
