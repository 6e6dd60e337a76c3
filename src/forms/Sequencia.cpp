#include "forms/Sequencia.h"

#include "database/TDMConexao.h"
#include "platform/data/WriteStatements.h"
#include "shell/base/uFuncoesUteis.h"

void AtualizaSequencia(const QString& tabela, const QString& campoChave, qint64 codigoDevolvido)
{
    try {
        const QString t = checkedIdentifier(tabela);
        const QString k = checkedIdentifier(campoChave);
        DMConexao().DBPostgres().exec(
            QStringLiteral("select setval(s.seq, m.maximo) from (select cast(:seq as regclass) as seq) s,"
                           " (select max(%1) as maximo from %2) m"
                           " where pg_sequence_last_value(s.seq) = :devolvido and m.maximo is not null")
                .arg(k, t),
            {{QStringLiteral("seq"), t + QLatin1Char('_') + k + QStringLiteral("_seq")},
             {QStringLiteral("devolvido"), codigoDevolvido}});
    } catch (const std::exception& e) {
        GravaLogErro(QStringLiteral("FuncoesFormularioPadrao"), tabela, true, QString::fromUtf8(e.what()),
                     QStringLiteral("AtualizaSequencia"));
    }
}
