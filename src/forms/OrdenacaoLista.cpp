/*
 * Handles a module's named sort orders, chosen in a lookup combo and stored as rows of field names
 * with a descending flag. CarregaOrdenacaoLista opens the module's orders and selects the saved
 * code without firing the lookup's change handler, then applies it. AplicaOrdenacaoLista reads the
 * chosen order's fields, drops those the open list lacks, and sets the grid query's in-memory
 * sort. It then moves the list to its first or last row. The int reference carries the code last
 * applied, which the form settings store.
 */
#include "forms/OrdenacaoLista.h"

#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "platform/data/Query.h"

#include <QScopeGuard>
#include <QStringList>
#include <utility>

// The named orders of one module, ordered by code; posicionainiciolista says whether applying an
// order goes to the first or the last row.
QString SqlListaOrdenacao()
{
    return QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista from ordenacao "
                          "where modulo = :modulo and tipo = 'ordenacao' order by codordenacao");
}

QString MontaOrdenacaoLista(const QList<CampoOrdenacao>& campos)
{
    QStringList partes;
    for (const CampoOrdenacao& c : campos)
        partes << QLatin1Char(' ') + c.campo + (c.decrescente ? QStringLiteral(" DESC") : QString());
    return partes.join(QStringLiteral(" ,"));
}

void CarregaOrdenacaoLista(const QString& modulo, Query& listaOrdenacao, TDBLookupComboBoxC* lookup,
                           int& codigoUltimaOrdenacao, TDBGridC* grade)
{
    listaOrdenacao.close();
    listaOrdenacao.setParam(QStringLiteral("modulo"), modulo);
    listaOrdenacao.open();
    // A code below 1 means no order was stored, so the lookup is only cleared.
    if (codigoUltimaOrdenacao < 1) {
        lookup->Limpar();
        return;
    }
    if (!listaOrdenacao.locate(QStringLiteral("codordenacao"), codigoUltimaOrdenacao)) {
        // Deleted since it was last used: the list stays as the settings left it.
        codigoUltimaOrdenacao = 0;
        lookup->Limpar();
        return;
    }
    const bool inicio = listaOrdenacao.fieldByName(QStringLiteral("posicionainiciolista")).asBoolean();
    {
        // Applied once, here, rather than once more by the lookup's own change handler.
        TNotifyEvent aoMudar = std::exchange(lookup->_OnChange, nullptr);
        const auto devolve = qScopeGuard([&] { lookup->_OnChange = std::move(aoMudar); });
        // The scope guard puts the handler back even if setKeyValue throws.
        lookup->setKeyValue(codigoUltimaOrdenacao);
    }
    AplicaOrdenacaoLista(inicio, lookup, grade, codigoUltimaOrdenacao);
}

void AplicaOrdenacaoLista(bool posicionaInicio, TDBLookupComboBoxC* lookup, TDBGridC* grade,
                          int& codigoUltimaOrdenacao)
{
    // With no positive key selected nothing changes, and codigoUltimaOrdenacao keeps its value.
    const int codigo = lookup->keyValue().toInt();
    if (codigo <= 0)
        return;
    // Sort markers are cleared before the fields are read, even when no field turns out to be
    // usable.
    grade->LimparTitulos();
    Query& campos = DMConexao().QCamposOrdenacao();
    campos.close();
    campos.setParam(QStringLiteral("codordenacao"), codigo);
    campos.open();
    if (campos.isEmpty())
        return;
    Query* lista = grade->query();
    QList<CampoOrdenacao> escolhidos;
    QStringList ausentes;
    for (campos.first(); !campos.eof(); campos.next()) {
        const QString campo = campos.fieldByName(QStringLiteral("campo")).asString();
        // Missing fields are only detectable on an open list. For a closed list every field is
        // kept, and opening it may fail on them.
        if (lista && lista->isActive() && !lista->findField(campo)) {
            ausentes << campo;
            continue;
        }
        escolhidos.append({campo, campos.fieldByName(QStringLiteral("decrescente")).asBoolean()});
    }
    if (!ausentes.isEmpty())
        GravaLogErro(QStringLiteral("UFuncoesFormularioPadrao"), QStringLiteral("ordenacaocampo"), false,
                     QStringLiteral("Ordenação %1 com campos que a lista %2 não tem, deixados de lado: %3")
                         .arg(codigo)
                         .arg(grade->objectName(), ausentes.join(QStringLiteral(", "))),
                     QStringLiteral("AplicaOrdenacaoLista"));
    // When every field is missing, the code is not recorded and the list keeps its current sort.
    if (escolhidos.isEmpty())
        return;
    // Recorded as soon as any field is usable, even when the grid has no query to sort.
    codigoUltimaOrdenacao = codigo;
    if (!lista)
        return;
    lista->setIndexFieldNames(MontaOrdenacaoLista(escolhidos));
    // A closed list takes the sort when it opens, and is not positioned.
    if (!lista->isActive())
        return;
    if (posicionaInicio)
        lista->first();
    else
        lista->last();
}

// Used for a user's pick in the lookup. The start-or-end flag comes from the pick's row in the
// sort list, and defaults to start when the list is closed or the code is not found there.
void AplicaOrdenacaoEscolhida(Query& listaOrdenacao, TDBLookupComboBoxC* lookup, TDBGridC* grade,
                              int& codigoUltimaOrdenacao)
{
    const QVariant codigo = lookup->keyValue();
    bool inicio = true;
    if (codigo.toInt() > 0 && listaOrdenacao.isActive() &&
        listaOrdenacao.locate(QStringLiteral("codordenacao"), codigo))
        inicio = listaOrdenacao.fieldByName(QStringLiteral("posicionainiciolista")).asBoolean();
    AplicaOrdenacaoLista(inicio, lookup, grade, codigoUltimaOrdenacao);
}
