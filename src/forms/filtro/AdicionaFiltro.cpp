/*
 * Connects the search window to the filter dialogs. A dialog is chosen by the field's class name,
 * given the column, caption, memo and a fresh parameter name, and run modally; the condition it
 * returns goes to AplicaCondicao. LimpaFiltro drops every filter through RemoveFiltros.
 */
#include "forms/filtro/AdicionaFiltro.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "forms/filtro/TFFiltroBoolean.h"
#include "forms/filtro/TFFiltroDate.h"
#include "forms/filtro/TFFiltroDouble.h"
#include "forms/filtro/TFFiltroInteger.h"
#include "forms/filtro/TFFiltroString.h"

#include <QPlainTextEdit>

std::unique_ptr<TFFiltroPadrao> CriaDialogoFiltro(const QString& tipo, QWidget* parent)
{
    // Class names are compared exactly, so any other class yields null and AdicionaFiltro opens no
    // dialog.
    if (tipo == QLatin1String("TStringField"))
        return std::make_unique<TFFiltroString>(parent);
    if (tipo == QLatin1String("TIntegerField"))
        return std::make_unique<TFFiltroInteger>(parent);
    if (tipo == QLatin1String("TFloatField"))
        return std::make_unique<TFFiltroDouble>(parent);
    if (tipo == QLatin1String("TDateField"))
        return std::make_unique<TFFiltroDate>(parent);
    if (tipo == QLatin1String("TBooleanField"))
        return std::make_unique<TFFiltroBoolean>(parent);
    return nullptr;
}

void AdicionaFiltro(const QString& coluna, const QString& caption, const QString& tipo,
                    FiltrosPesquisa& filtros, QPlainTextEdit* memo, const QString& sqlOriginal,
                    Query& pesquisa, QWidget* parent)
{
    const std::unique_ptr<TFFiltroPadrao> dialogo = CriaDialogoFiltro(tipo, parent);
    if (!dialogo)
        return;
    dialogo->Coluna = coluna;
    dialogo->Caption = caption;
    dialogo->Tipo = tipo;
    dialogo->mFiltro = memo;
    dialogo->Parametro = NovoParametroFiltro(filtros, pesquisa);
    // The memo is saved before exec because the dialog appends its own entry when confirmed;
    // putting this copy back takes that entry away again when the condition cannot be applied.
    const QString memoAntes = memo ? memo->toPlainText() : QString();
    dialogo->exec();
    // An empty Retorno means the dialog was cancelled or nothing was typed, so the search is left
    // as it was.
    if (dialogo->Retorno.isEmpty())
        return;
    const bool aplicada =
        runGuarded(QStringLiteral("TFPesquisaPadrao"), QStringLiteral("AdicionaFiltro"),
                   [&] { AplicaCondicao(pesquisa, sqlOriginal, filtros, dialogo->Retorno); });
    if (!aplicada && memo)
        memo->setPlainText(memoAntes);
}

void LimpaFiltro(Query& pesquisa, const QString& sqlOriginal, QPlainTextEdit* memo, FiltrosPesquisa& filtros)
{
    RemoveFiltros(pesquisa, sqlOriginal, filtros);
    if (memo)
        memo->clear();
}
