#include "forms/Sequencia.h"

#include "base/GuardedRunner.h"
#include "database/TDMConexao.h"
#include "platform/data/WriteStatements.h"

void AtualizaSequencia(const QString& tabela, const QString& campoChave, qint64 codigoDevolvido)
{
    runGuarded(
        QStringLiteral("FuncoesFormularioPadrao"), QStringLiteral("AtualizaSequencia"),
        [&] {
            const QString sequencia =
                checkedIdentifier(checkedIdentifier(tabela) + QLatin1Char('_') +
                                  checkedIdentifier(campoChave) + QStringLiteral("_seq"));
            // The key before it is below the sequence's first value when the first key is given
            // back: the sequence then stands at that key, not yet drawn.
            DMConexao().DBPostgres().exec(
                QStringLiteral("select case when :devolvido - p.seqincrement between p.seqmin and p.seqmax"
                               " then setval(p.seqrelid, :devolvido - p.seqincrement)"
                               " else setval(p.seqrelid, :devolvido, false) end"
                               " from %1 s join pg_sequence p on p.seqrelid = cast(:seq as regclass)"
                               " where s.last_value = :devolvido and s.is_called")
                    .arg(sequencia),
                {{QStringLiteral("seq"), sequencia}, {QStringLiteral("devolvido"), codigoDevolvido}});
        },
        ShowError::Yes, tabela);
}
