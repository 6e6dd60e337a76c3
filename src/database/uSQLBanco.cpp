/*
 * Loads the update script list from Qt resources. A "count" file gives the number of items, and
 * each item v reads its script and notes from files named by nomeArquivo. TotasAtualizacoes joins
 * each item's lines back into one script text.
 */
#include "database/uSQLBanco.h"

#include <QFile>

namespace {
// Line breaks of any platform read the same, so an item's text does not depend on checkout.
QStringList lerLinhas(const QString& path)
{
    QFile f(path);
    // A missing file reads as no lines: an item without notes or script stays empty, and a missing
    // count loads no items.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // Only the one empty line left by a final line break is removed.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

TSql& TSqlS::Add()
{
    m_items.append(TSql());
    return m_items.last();
}

TAtualizacaoBanco::TAtualizacaoBanco(QObject* parent) : QObject(parent), m_lista(this) {}

QStringList TAtualizacaoBanco::TotasAtualizacoes() const
{
    QStringList scripts;
    scripts.reserve(m_lista.Count());
    for (int i = 0; i < m_lista.Count(); ++i)
        scripts << m_lista.GetSQLBanco(i).SQL().join(QLatin1Char('\n'));
    return scripts;
}

QString TAtualizacaoBanco::pastaRecursos()
{
    return QStringLiteral(":/atualizacoes/");
}

QString TAtualizacaoBanco::nomeArquivo(int versao, const QString& extensao)
{
    // The number is padded with zeros to four decimal digits: version 7 with "sql" gives
    // "0007.sql".
    return QStringLiteral("%1.%2").arg(versao, 4, 10, QLatin1Char('0')).arg(extensao);
}

void TAtualizacaoBanco::carregarListaEmbutida()
{
    m_lista.Clear();
    const QStringList count = lerLinhas(pastaRecursos() + QStringLiteral("count"));
    // toInt answers 0 for text that is not a number, so a malformed count loads nothing.
    const int n = count.isEmpty() ? 0 : count.constFirst().trimmed().toInt();
    for (int v = 0; v < n; ++v) {
        TSql& item = m_lista.Add();
        item.setSQL(lerLinhas(pastaRecursos() + nomeArquivo(v, QStringLiteral("sql"))));
        item.setObservacoes(lerLinhas(pastaRecursos() + nomeArquivo(v, QStringLiteral("obs"))));
    }
}
