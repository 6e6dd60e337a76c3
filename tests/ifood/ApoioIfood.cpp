/*
 * Supports the iFood model tests: it reads fixture files, turns the JSON literals of test tables
 * into values, changes or removes a value at a slash-separated path, lists every path of a
 * document, and dumps a model as text. alterado splits the path and alteradoEm rebuilds a fresh
 * copy of each container along it, returning the new root. textoAlterado applies the same change
 * to raw document bytes and prints the result compactly. caminhos lists paths that can be fed
 * straight back to alterado.
 */
#include "ApoioIfood.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

QByteArray lerFixture(const QString& nome)
{
    QFile arquivo(QStringLiteral(QV_IFOOD_DADOS "/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(arquivo.fileName()));
    return arquivo.readAll();
}

QJsonValue valorJson(const QString& texto)
{
    // This marker lets a table row express "member absent", which plain JSON text cannot.
    if (texto == QLatin1String("<ausente>"))
        return QJsonValue(QJsonValue::Undefined);
    // Wrapping in brackets lets scalars parse: "5" becomes "[5]", a one-element array.
    const QJsonDocument documento = QJsonDocument::fromJson("[" + texto.toUtf8() + "]");
    // A size other than one rejects text such as "1,2", which would otherwise parse as two
    // elements.
    if (!documento.isArray() || documento.array().size() != 1)
        qFatal("bad JSON literal in a test table: %s", qPrintable(texto));
    return documento.array().first();
}

namespace {

QJsonValue alteradoEm(const QJsonValue& raiz, QStringList passos, const QJsonValue& novo)
{
    if (passos.isEmpty())
        return novo;
    const QString passo = passos.takeFirst();
    // Only the last step with an undefined value removes. An undefined value earlier on the path
    // cannot remove anything, because the path goes on.
    const bool remover = passos.isEmpty() && novo.isUndefined();
    if (raiz.isArray()) {
        QJsonArray lista = raiz.toArray();
        bool numero = false;
        const int i = passo.toInt(&numero);
        // A non-numeric step or an out-of-range index returns the array unchanged. For example,
        // "items/3" changes nothing when items has two elements.
        if (!numero || i < 0 || i >= lista.size())
            return raiz; // the path no longer leads anywhere
        if (remover)
            lista.removeAt(i);
        else
            lista[i] = alteradoEm(lista.at(i), passos, novo);
        return lista;
    }
    // A scalar or missing value becomes an empty object here, which is how missing levels are
    // created on the way down.
    QJsonObject objeto = raiz.toObject();
    if (remover)
        objeto.remove(passo);
    else
        objeto[passo] = alteradoEm(objeto.value(passo), passos, novo);
    return objeto;
}

void juntarCaminhos(const QJsonValue& valor, const QString& prefixo, QStringList& saida)
{
    // The prefix is added before its children, so the output is in document order with "" first
    // for the root.
    saida.append(prefixo);
    const QString base = prefixo.isEmpty() ? QString() : prefixo + QLatin1Char('/');
    if (valor.isObject()) {
        const QJsonObject objeto = valor.toObject();
        for (auto it = objeto.begin(); it != objeto.end(); ++it)
            juntarCaminhos(it.value(), base + it.key(), saida);
    } else if (valor.isArray()) {
        const QJsonArray lista = valor.toArray();
        for (qsizetype i = 0; i < lista.size(); ++i)
            juntarCaminhos(lista.at(i), base + QString::number(i), saida);
    }
}

// Dates are written with milliseconds so that two dumps differ when only the milliseconds differ.
QString data(const QDateTime& valor)
{
    return valor.toString(Qt::ISODateWithMs);
}

} // namespace

QJsonValue alterado(const QJsonValue& raiz, const QString& caminho, const QJsonValue& novo)
{
    // An empty path gives an empty list, so the root itself is replaced. Splitting "" would
    // instead give one empty step.
    return alteradoEm(raiz, caminho.isEmpty() ? QStringList() : caminho.split(QLatin1Char('/')), novo);
}

QString textoAlterado(const QByteArray& documento, const QString& caminho, const QJsonValue& novo)
{
    const QJsonDocument lido = QJsonDocument::fromJson(documento);
    // Text that is not a JSON array is treated as an object, so unparseable input becomes an empty
    // object.
    const QJsonValue raiz = lido.isArray() ? QJsonValue(lido.array()) : QJsonValue(lido.object());
    const QJsonValue resultado = alterado(raiz, caminho, novo);
    const QJsonDocument saida =
        resultado.isArray() ? QJsonDocument(resultado.toArray()) : QJsonDocument(resultado.toObject());
    return QString::fromUtf8(saida.toJson(QJsonDocument::Compact));
}

QStringList caminhos(const QJsonValue& raiz)
{
    QStringList saida;
    juntarCaminhos(raiz, QString(), saida);
    return saida;
}

QString descrever(const TiPedido& p)
{
    QString texto;
    QTextStream s(&texto);
    s << "Id=" << p.Id() << "\nDisplayId=" << p.DisplayId()
      << "\nOrderType=" << TextoTipoPedido(p.OrderType()) << "\nOrderTiming=" << int(p.OrderTiming())
      << "\nCreatedAt=" << data(p.CreatedAt()) << "\nPreparationStart=" << data(p.PreparationStart())
      << "\nExtraInfo=" << p.ExtraInfo() << "\nTotais=" << p.SubTotal() << ' ' << p.TaxaEntrega() << ' '
      << p.Acrescimo() << ' ' << p.Desconto() << ' ' << p.TotalPedido()
      << "\nRetirada=" << data(p.Retirada_DataHora()) << ' ' << p.Retirada_Observacao()
      << "\nAgenda=" << data(p.DTInicioEntrega()) << ' ' << data(p.DTFimEntrega());
    // The client, delivery, product and payment sections are written only when the model has them,
    // so a missing section and an empty one produce different dumps.
    if (const auto& c = p.Cliente())
        s << "\nCliente=" << c->ID() << '|' << c->Codigo() << '|' << c->Nome() << '|' << c->Documento() << '|'
          << c->QtdPedidos() << '|' << c->N0800();
    if (const auto& e = p.Entrega())
        s << "\nEntrega=" << data(e->DataHora()) << '|' << e->Observacao() << '|' << e->Logradouro() << '|'
          << e->Numero() << '|' << e->Bairro() << '|' << e->Complemento() << '|' << e->Referencia() << '|'
          << e->CEP() << '|' << e->Cidade() << '|' << e->UF();
    if (const auto& itens = p.Produtos()) {
        s << "\nProdutos=" << itens->Count();
        // Each item gets its own line, with its options indented one space further below it.
        for (const TiItem& i : *itens) {
            s << "\n Item=" << i.Id() << '|' << i.Nome() << '|' << i.Codigo() << '|' << i.Unidade() << '|'
              << i.Quantidade() << '|' << i.Unitario() << '|' << i.Acrescimo() << '|' << i.Preco() << '|'
              << i.TotalOpcoes() << '|' << i.PrecoTotal() << '|' << i.Observacoes();
            for (const TiOpcao& o : i.Opcoes())
                s << "\n  Opcao=" << o.ID() << '|' << o.Nome() << '|' << o.Codigo() << '|' << o.Unidade()
                  << '|' << o.Quantidade() << '|' << o.Preco() << '|' << o.Adicional() << '|' << o.Total();
        }
    }
    if (const auto& pagamentos = p.Pagamentos()) {
        s << "\nPagamentos=" << pagamentos->PrePago() << ' ' << pagamentos->Pendente() << ' '
          << pagamentos->TotalTroco();
        for (const TiPagamento& g : *pagamentos)
            s << "\n Pagamento=" << g.Valor() << '|' << g.Metodo() << '|' << g.Bandeira() << '|'
              << int(g.Tipo()) << '|' << g.Troco();
    }
    for (const TiCupom& c : p.Cupons())
        s << "\nCupom=" << c.Tipo() << '|' << c.Valor();
    return texto;
}

QString descrever(const TiStatusLoja& status)
{
    QString texto =
        status.Status() + QLatin1Char('|') + status.Titulo() + QLatin1Char('|') + status.SubTitulo();
    for (const TiMensagem& m : status.Mensagens())
        texto += QLatin1Char('\n') + m.Titulo() + QLatin1Char('|') + m.SubTitulo();
    return texto;
}
