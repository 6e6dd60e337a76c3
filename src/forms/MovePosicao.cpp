/*
 * Moves a list's current row one place within its parent's rows, directly in the database. It
 * reads the sibling rows locked in the list's order, swaps the current key with its neighbour in
 * that sequence, and renumbers from the table's first position. Only rows whose stored position
 * differs are written. After the commit the list query is refreshed and repositioned on the moved
 * row by its key.
 */
#include "forms/MovePosicao.h"

#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <QHash>
#include <QSqlQuery>

void MovePosicao(const TabelaPosicoes& t, DataSource* lista, int passo)
{
    Query* q = lista ? lista->query() : nullptr;
    if (!q || !q->isActive() || q->isEmpty())
        return;
    // recNo starting at 1: a row at 1 cannot move up, and a row at recordCount cannot move down.
    if (passo < 0 ? q->recNo() <= 1 : q->recNo() >= q->recordCount())
        return;
    const QString tabela = QString::fromLatin1(t.tabela);
    const QString chave = QString::fromLatin1(t.chave);
    const qint64 codigo = q->fieldByName(chave).asLargeInt();
    Connection& conexao = q->connection();
    {
        TransactionScope escopo(conexao);
        // The names are the caller's constants, never typed text.
        QSqlQuery linhas =
            conexao.query(QStringLiteral("select %1, posicao from %2 where %3 = :pai "
                                         "order by posicao, %1 for update")
                              .arg(chave, tabela, QString::fromLatin1(t.pai)),
                          {{QStringLiteral("pai"), q->fieldByName(QString::fromLatin1(t.pai)).value()}});
        // ordem keeps the keys in read order; posicoes remembers each key's stored position, so
        // rows already numbered right are not written.
        QList<qint64> ordem;
        QHash<qint64, QVariant> posicoes;
        while (linhas.next()) {
            ordem << linhas.value(0).toLongLong();
            posicoes.insert(ordem.last(), linhas.value(1));
        }
        // The row is looked up again among the freshly locked rows. If it is absent or has no
        // neighbour there, the method returns before any write or commit.
        const qsizetype atual = ordem.indexOf(codigo);
        const qsizetype vizinho = atual + passo;
        if (atual < 0 || vizinho < 0 || vizinho >= ordem.size())
            return;
        ordem.swapItemsAt(atual, vizinho);
        const QString grava =
            QStringLiteral("update %1 set posicao = :posicao where %2 = :codigo").arg(tabela, chave);
        for (qsizetype i = 0; i < ordem.size(); ++i) {
            // Example: A, B, C at positions 1, 1, 5 with primeira 1, moving C up, gives A, C, B. A
            // keeps 1 and is skipped, C is written as 2 and B as 3.
            const qsizetype posicao = t.primeira + i;
            const QVariant antes = posicoes.value(ordem[i]);
            // A null stored position is always rewritten.
            if (!antes.isNull() && antes.toLongLong() == posicao)
                continue;
            conexao.exec(grava,
                         {{QStringLiteral("posicao"), int(posicao)}, {QStringLiteral("codigo"), ordem[i]}});
        }
        escopo.commit();
    }
    // Runs after the transaction scope has closed, then returns to the moved row by its key.
    q->refresh();
    q->locate(chave, codigo);
}
