/*
 * Checks and records an employee's permissions in permissaofuncionario. Each check reads the
 * logged-in employee's rows for a module and treats a name as allowed unless any of its rows
 * denies it. It creates an allowing row for each name that has none yet. PermissaoFuncionario
 * answers for one operation and, on a denial, can ask for the administrator's password.
 * DesabilitaCamposLista hides list columns and DesabilitaCamposTabela makes dataset fields
 * read-only. Every database step goes through runGuarded, which logs and shows failures.
 */
#include "security/PermissaoFuncionario.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "database/TDMConexao.h"
#include "platform/data/Query.h"
#include "security/FuncionarioLogado.h"
#include "security/uADM.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>
#include <array>
#include <functional>
#include <stdexcept>

namespace {
const QString kUnidade = QStringLiteral("UFuncoesFormularioPadrao");
const QString kTabela = QStringLiteral("permissaofuncionario");
const QString kGeral = QStringLiteral("Geral");
const QString kCadastro = QStringLiteral("Cadastro");
const QString kSemPermissao =
    QStringLiteral("Usuário sem Permissão Para Esta Operação, Deseja Informar a Senha do Administrador?");
// The fields DesabilitaCamposTabela made read-only on a dataset, so that it lifts only those.
const char* const kSomenteLeituraPorPermissao = "somenteLeituraPorPermissao";

// The index is the operation code: code 0 is "Lista", 7 is "Configuração"; any other code except
// cpPersonalizada is rejected.
const std::array<const char*, 8> kOperacoes = {
    "Lista", "Novo", "Alterar", "Excluir", "Pesquisar", "Histórico", "Alterar Lista", "Configuração",
};

bool registrando(const QString& funcao, const std::function<void()>& trabalho)
{
    // Callers use the returned bool to decide whether the work's results may be used.
    return runGuarded(kUnidade, funcao, trabalho, ShowError::Yes, kTabela);
}

void abre(Query& q, int usuario, const QString& modulo)
{
    // Closed before binding so that reopening reads the rows of the new employee and module.
    q.close();
    q.setParam(QStringLiteral("codfuncionario"), usuario);
    q.setParam(QStringLiteral("modulo"), modulo);
    q.open();
}

// Whether each name read is allowed: false as soon as one of its rows denies.
QHash<QString, bool> habilitados(Query& q)
{
    QHash<QString, bool> resultado;
    const Field& campo = q.fieldByName(QStringLiteral("campooperacao"));
    const Field& habilitado = q.fieldByName(QStringLiteral("habilitado"));
    // Rows for one name with habilitado true, then false give false, and a later true cannot bring
    // it back.
    for (q.first(); !q.eof(); q.next()) {
        auto it = resultado.find(campo.asString());
        if (it == resultado.end())
            resultado.insert(campo.asString(), habilitado.asBoolean());
        else
            *it = *it && habilitado.asBoolean();
    }
    return resultado;
}

struct NovaPermissao
{
    QString campooperacao;
    QString caption;
};

// Appends one allowing row per name and writes them together.
void cria(Query& q, int usuario, const QString& modulo, const QString& tipo,
          const QList<NovaPermissao>& novas)
{
    // An empty list writes nothing and skips applyUpdates.
    if (novas.isEmpty())
        return;
    try {
        for (const NovaPermissao& nova : novas) {
            q.append();
            q.fieldByName(QStringLiteral("codfuncionario")).setValue(usuario);
            q.fieldByName(QStringLiteral("modulo")).setValue(modulo);
            q.fieldByName(QStringLiteral("campooperacao")).setValue(nova.campooperacao);
            q.fieldByName(QStringLiteral("caption")).setValue(CaptionPermissao(nova.caption));
            q.fieldByName(QStringLiteral("habilitado")).setValue(true);
            q.fieldByName(QStringLiteral("tipo")).setValue(tipo);
            q.post();
        }
        // Every row is posted to the cache first and written by one applyUpdates, so the catch can
        // drop them all together.
        q.applyUpdates();
    } catch (...) {
        // Nothing half-created stays in the cache for the next look.
        q.cancelUpdates();
        throw;
    }
}

bool operacaoDoCodigo(int codigo, QString& operacao, QString& caption)
{
    if (codigo >= 0 && codigo < int(kOperacoes.size())) {
        // For a standard code, the name and caption passed in are replaced by the table's entry;
        // for cpPersonalizada they stay as given.
        operacao = caption = QString::fromUtf8(kOperacoes[size_t(codigo)]);
        return true;
    }
    return codigo == cpPersonalizada;
}

bool liberadoPeloAdministrador()
{
    // The administrator is asked only after the user answers yes; an error while asking counts as
    // not released.
    if (!ExibeAlerta(kSemPermissao, TASimNao))
        return false;
    bool liberado = false;
    registrando(QStringLiteral("PermissaoFuncionario"),
                [&] { liberado = SolicitarLiberacaoADM(QString(), QString()); });
    return liberado;
}

// Reads the employee's rows of `modulo`, lets `decide` apply them and name what has no row yet,
// then creates those rows. A failure is logged and shown; every denial read before it holds.
void aplica(Query& q, const QString& modulo, const QString& tipo, const QString& funcao,
            const std::function<QList<NovaPermissao>(const QHash<QString, bool>&)>& decide)
{
    // Captured in the reading pass, so the creating pass writes rows for the same employee that
    // was read.
    int usuario = 0;
    QList<NovaPermissao> novas;
    const bool lidas = registrando(funcao, [&] {
        usuario = CodFuncionarioLogado();
        abre(q, usuario, modulo);
        novas = decide(habilitados(q));
    });
    // Rows are created only when reading finished; a failed creation does not undo what decide
    // already applied.
    if (lidas)
        registrando(funcao, [&] { cria(q, usuario, modulo, tipo, novas); });
}
} // namespace

QString CaptionPermissao(const QString& titulo)
{
    // Removes every " ?" regardless of case, so "Excluir ?" becomes "Excluir".
    return QString(titulo).remove(QStringLiteral(" ?"), Qt::CaseInsensitive);
}

bool PermissaoFuncionario(const QString& modulo, int codigo, const QString& campooperacao,
                          const QString& caption)
{
    bool liberado = false;
    const bool lida = registrando(QStringLiteral("PermissaoFuncionario"), [&] {
        QString operacao = campooperacao;
        QString titulo = caption;
        if (!operacaoDoCodigo(codigo, operacao, titulo))
            throw std::invalid_argument(
                QStringLiteral("Código de operação %1 desconhecido").arg(codigo).toStdString());
        const int usuario = CodFuncionarioLogado();
        Query& q = DMConexao().TabPermissaoFuncionario();
        q.close();
        // The operation filter is set here, apart from abre, which sets only the employee and the
        // module.
        q.setParam(QStringLiteral("campooperacao"), operacao);
        abre(q, usuario, modulo);
        // With no row yet, one allowing row is created under Geral and the operation is allowed.
        if (q.isEmpty()) {
            cria(q, usuario, modulo, kGeral, {{operacao, titulo}});
            liberado = true;
            return;
        }
        // A name missing from the rows read counts as allowed.
        liberado = habilitados(q).value(operacao, true);
    });
    // A failed read denies without asking the administrator.
    if (!lida)
        return false;
    // A personalized operation never falls back to the administrator's password.
    return liberado || (codigo != cpPersonalizada && liberadoPeloAdministrador());
}

void DesabilitaCamposLista(const QString& modulo, QList<ColunaLista>& colunas)
{
    Query& q = DMConexao().TabPermissaoFuncionarioLista();
    aplica(q, modulo, kGeral, QStringLiteral("DesabilitaCamposLista"),
           [&](const QHash<QString, bool>& lidos) {
               QList<NovaPermissao> novas;
               QSet<QString> pedidos;
               for (ColunaLista& coluna : colunas) {
                   const auto it = lidos.constFind(coluna.campo);
                   if (it == lidos.cend()) {
                       // pedidos keeps a column listed twice from producing two new rows.
                       if (!pedidos.contains(coluna.campo)) {
                           pedidos.insert(coluna.campo);
                           novas.append({coluna.campo, coluna.titulo});
                       }
                   } else if (!*it) {
                       // Only denied columns are touched; allowed ones keep the visibility they
                       // had.
                       coluna.visivel = false;
                   }
               }
               return novas;
           });
}

void DesabilitaCamposTabela(const QString& modulo, Query& tabela)
{
    Query& q = DMConexao().TabPermissaoFuncionarioCadastro1();
    aplica(q, modulo, kCadastro, QStringLiteral("DesabilitaCamposTabela"),
           [&](const QHash<QString, bool>& lidos) {
               QList<NovaPermissao> novas;
               // The names this check itself made read-only on earlier runs, kept as a property of
               // the dataset.
               QStringList nossos = tabela.property(kSomenteLeituraPorPermissao).toStringList();
               // Kept even when a field fails half-way, so that every change made is known next time.
               const auto guarda =
                   qScopeGuard([&] { tabela.setProperty(kSomenteLeituraPorPermissao, nossos); });
               for (const auto& campo : tabela.fields()) {
                   const auto it = lidos.constFind(campo->name());
                   if (it == lidos.cend()) {
                       novas.append({campo->name(), campo->displayLabel()});
                   } else if (!*it) {
                       // A field already read-only for another reason is not added to nossos, so
                       // this check never lifts it later.
                       if (!campo->isReadOnly()) {
                           campo->setReadOnly(true);
                           nossos.append(campo->name());
                       }
                       // Skips the lifting below; for example, a field denied on one run and
                       // allowed on the next is found in nossos, removed and made editable again.
                       continue;
                   }
                   // Allowed (or new): lift only a read-only this check set.
                   if (nossos.removeAll(campo->name()) > 0)
                       campo->setReadOnly(false);
               }
               return novas;
           });
}
