/*
 * Runs the column editor dialog for one grid. It fills the dialog's checklist from the grid's
 * columns in screen order and shows it modally. It then copies the checks and font size back to
 * the grid, or restores the default layout and font when the dialog's Restaurar flag is set. With
 * a module given, the dialog and each column are gated by the employee's rights, and
 * DesabilitaCamposLista is run on the grid afterwards.
 */
#include "forms/EditarColunasLista.h"

#include "controls/TDBGridC.h"
#include "forms/AjudaFormulario.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/PermissaoGrade.h"
#include "forms/TFEditarLista.h"
#include "security/PermissaoFuncionario.h"

#include <QLineEdit>
#include <QListWidget>
#include <memory>

namespace {
// The font size that Restaurar gives back.
constexpr int kTamanhoFontePadrao = 8;

void preenche(TFEditarLista& janela, const QString& modulo, const TDBGridC& grade)
{
    for (int ordem = 0; ordem < grade.columnCount(); ++ordem) {
        // columnAtOrder maps a screen position to a column index. The list therefore follows what
        // the user sees, and the item stores the index for aplica.
        const int coluna = grade.columnAtOrder(ordem);
        const QString titulo = grade.columnTitle(coluna);
        // Columns the employee may not see get no entry, so aplica never changes their visibility.
        if (!modulo.isEmpty() &&
            !PermissaoFuncionario(modulo, cpPersonalizada, grade.columnField(coluna), titulo))
            continue;
        auto* item = new QListWidgetItem(titulo, janela.clCampos);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(grade.isColumnVisible(coluna) ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, coluna);
    }
    if (janela.clCampos->count() > 0)
        janela.clCampos->setCurrentRow(0);
    janela.EdtFonte->setText(QString::number(TamanhoFonte(&grade)));
    // Cleared here so that only the dialog itself can set it.
    janela.Restaurar = false;
}

void aplica(const TFEditarLista& janela, TDBGridC& grade)
{
    // Restaurar ignores both the checklist and the font box.
    if (janela.Restaurar) {
        grade.restoreDefaultLayout(); // one shown column per visible field
        AplicaTamanhoFonte(&grade, kTamanhoFontePadrao);
        return;
    }
    // Each entry stands for its own column, also when two columns share a title.
    for (int i = 0; i < janela.clCampos->count(); ++i) {
        const QListWidgetItem* item = janela.clCampos->item(i);
        grade.setColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    }
    // A font box that does not parse as a number leaves the font unchanged. A number out of range
    // is refused by AplicaTamanhoFonte.
    bool numero = false;
    const int tamanho = janela.EdtFonte->text().toInt(&numero);
    if (numero)
        AplicaTamanhoFonte(&grade, tamanho);
}
} // namespace

void EditarColunasLista(const QString& modulo, TDBGridC* grade)
{
    if (!modulo.isEmpty() && !PermissaoFuncionario(modulo, cpAlterarLista))
        return;
    {
        // The dialog lives only in this block and is destroyed before LiberaMemoria runs.
        auto janela = std::make_unique<TFEditarLista>(grade->window());
        preenche(*janela, modulo, *grade);
        janela->exec();
        aplica(*janela, *grade);
    }
    if (!modulo.isEmpty())
        DesabilitaCamposLista(modulo, grade);
    LiberaMemoria();
}
