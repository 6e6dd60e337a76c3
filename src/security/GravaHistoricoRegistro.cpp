/*
 * Writes one historicoregistro entry per record change. GravaHistoricoRegistro first checks that
 * the dataset shares the connection of QInsereHistoricoRegistro and that a transaction is open. It
 * then builds the text with TextoHistoricoRegistro: a header, then every field for an insertion or
 * deletion, or only the changed fields for an alteration. It binds that text with the other
 * columns and runs the insert. The timestamp comes from a replaceable clock kept in a
 * function-local static and set by setHistoryClock.
 */
#include "security/GravaHistoricoRegistro.h"

#include "database/TDMConexao.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"
#include "platform/data/WriteStatements.h"
#include "security/FuncionarioLogado.h"

namespace {
const QString kFimLinha = QStringLiteral("\r\n");
const QString kSeparador = QStringLiteral("-----------------------------");

// A function-local static, so setHistoryClock replaces the same object that agora reads.
HistoryClock& relogio()
{
    static HistoryClock clock;
    return clock;
}

QDateTime agora()
{
    const HistoryClock& clock = relogio();
    // An empty std::function converts to false, so the default path uses the current local time.
    return clock ? clock() : QDateTime::currentDateTime();
}

class Texto
{
public:
    // Every line gets CR LF after it, the last one included; an empty QString adds a blank line.
    Texto& operator<<(const QString& linha)
    {
        m_texto += linha;
        m_texto += kFimLinha;
        return *this;
    }
    const QString& texto() const { return m_texto; }

private:
    QString m_texto;
};

void cabecalho(Texto& t, const EntradaHistorico& e)
{
    t << QStringLiteral("Nome Funcionario.......: ") + e.nomeFuncionario
      << QStringLiteral("Data / Hora Alteração..: ") + Field::format(Field::Kind::DateTime, e.dataHora)
      << QStringLiteral("Modulo.................: ") + e.modulo
      << QStringLiteral("Tabela Banco...........: ") + e.tabelabanco
      << QStringLiteral("Codigo.................: ") + QString::number(e.codregistro)
      << QStringLiteral("sequência..............: ") + QString::number(e.sequenciaregistro) << QString();
}

// Stored images and files would only be noise in a text meant for people.
bool entraNoTexto(const Field& campo)
{
    return campo.kind() != Field::Kind::Blob;
}

void todosOsCampos(Texto& t, const Query& dados)
{
    for (const auto& campo : dados.fields()) {
        if (!entraNoTexto(*campo))
            continue;
        t << QStringLiteral("Campo..: ") + campo->displayLabel()
          << QStringLiteral(".......: ") + campo->asString() << kSeparador;
    }
}

// Answers whether any field differs from its value as read.
bool camposAlterados(Texto& t, const Query& dados)
{
    bool alterado = false;
    for (const auto& campo : dados.fields()) {
        // Blob fields are skipped before the comparison; any other field is listed only when
        // valueChanged finds its old and current values differ.
        if (!entraNoTexto(*campo) || !valueChanged(campo->kind(), campo->oldValue(), campo->value()))
            continue;
        alterado = true;
        t << QStringLiteral("Campo......: ") + campo->displayLabel()
          << QStringLiteral("-Anterior..: ") + Field::format(campo->kind(), campo->oldValue())
          << QStringLiteral("-Novo......: ") + campo->asString() << kSeparador;
    }
    return alterado;
}
} // namespace

QString NomeTipoAlteracao(int tipo)
{
    switch (tipo) {
    case taInsercao:
        return QStringLiteral("Inserção");
    case taAlteracao:
        return QStringLiteral("Alteração");
    case taExclusao:
        return QStringLiteral("Exclusão");
    default:
        // Any other number throws, so an unknown kind never reaches the database as text.
        throw DbError(QStringLiteral("Tipo de alteração %1 desconhecido").arg(tipo));
    }
}

std::optional<QString> TextoHistoricoRegistro(const Query& dados, const EntradaHistorico& entrada)
{
    Texto t;
    cabecalho(t, entrada);
    switch (entrada.tipo) {
    case taInsercao:
        t << QStringLiteral("********** Registro Inserido **********");
        todosOsCampos(t, dados);
        break;
    case taExclusao:
        t << QStringLiteral("********** REGISTRO EXCLUÍDO **********");
        todosOsCampos(t, dados);
        break;
    case taAlteracao:
        t << QStringLiteral("---------- Informações Alteradas ----------") << QString();
        // An alteration with no differing non-blob field returns nothing, and
        // GravaHistoricoRegistro then writes no entry; a change to blob fields alone counts as no
        // change.
        if (!camposAlterados(t, dados))
            return std::nullopt;
        break;
    default:
        // NomeTipoAlteracao throws for every value outside the three cases, so the return below is
        // reached only by them.
        NomeTipoAlteracao(entrada.tipo); // throws
    }
    return t.texto();
}

void GravaHistoricoRegistro(const Query& dados, const QString& modulo, const QString& tabelabanco,
                            int codregistro, int sequenciaregistro, int tipo)
{
    Query& insere = DMConexao().QInsereHistoricoRegistro();
    Connection& conexao = insere.connection();
    // Compared by address: the entry must go through the very Connection object of the record.
    if (&dados.connection() != &conexao)
        throw DbError(QStringLiteral("O registro e o seu histórico precisam estar na mesma conexão"));
    // Written alone, an entry would outlive a refused write of its record.
    if (!conexao.inTransaction())
        throw DbError(QStringLiteral("O histórico precisa ser gravado na transação do registro"));

    // NomeFuncionarioLogado throws when nobody is logged in. The stamp is taken once and used both
    // in the text and in the datahora parameter.
    EntradaHistorico entrada{NomeFuncionarioLogado(), agora(), modulo, tabelabanco, codregistro,
                             sequenciaregistro,       tipo};
    // Computed before the text, so an unknown kind throws here first.
    const QString tipoAlteracao = NomeTipoAlteracao(tipo);
    const std::optional<QString> texto = TextoHistoricoRegistro(dados, entrada);
    if (!texto)
        return;
    // Parameters are set only once a text exists, so a change with no differing field leaves the
    // statement untouched.
    insere.setParam(QStringLiteral("codfuncionario"), CodFuncionarioLogado());
    insere.setParam(QStringLiteral("datahora"), entrada.dataHora);
    insere.setParam(QStringLiteral("modulo"), modulo);
    insere.setParam(QStringLiteral("tabelabanco"), tabelabanco);
    insere.setParam(QStringLiteral("codregistro"), codregistro);
    insere.setParam(QStringLiteral("sequenciaregistro"), sequenciaregistro);
    insere.setParam(QStringLiteral("informacoes"), *texto);
    insere.setParam(QStringLiteral("tipoalteracao"), tipoAlteracao);
    ExecutaComando(insere);
}

void setHistoryClock(HistoryClock clock)
{
    // Passing an empty function brings back the current local time.
    relogio() = std::move(clock);
}
