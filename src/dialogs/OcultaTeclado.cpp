#include "dialogs/OcultaTeclado.h"

#include <QLayout>
#include <QWidget>

void OcultaTeclado(QWidget* form, bool direcao)
{
    if (!form)
        return;
    const auto panels = form->findChildren<QWidget*>(QStringLiteral("pnTeclado"));
    for (QWidget* panel : panels) {
        if (panel->isHidden())
            continue; // already hidden: the form has already been shrunk for it
        panel->hide();
        // Let the layout drop the panel from the form's minimum size before shrinking.
        if (form->layout())
            form->layout()->activate();
        if (direcao)
            form->resize(form->width() - panel->width() - 3, form->height());
        else
            form->resize(form->width(), form->height() - panel->height() - 3);
    }
}
