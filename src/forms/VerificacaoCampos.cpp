/*
 * Runs the checks made before a register window saves. Each public check runs its body through
 * confere, so an exception inside it becomes a logged, shown error and a false answer. Controls
 * are visited in the order findChildren returns them, which covers all descendants, and the first
 * failing control stops the scan and gets the focus. VerificaRegistroExistente finds the value to
 * test for each control and passes it to TestaCampoDuplicado, which queries the database with
 * checked names and bound values.
 */
#include "forms/VerificacaoCampos.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/WriteStatements.h"

#include <QSqlQuery>

namespace {
// The required-field check logs under this unit, and the two duplicate checks log under the next
// one.
const QString kUnidade = QStringLiteral("UFuncoesFormularioPadrao");
const QString kUnidadeRegistro = QStringLiteral("FuncoesFormularioPadrao");

void focaSePuder(QWidget* controle)
{
    // Only the direct parent is checked; a control whose parent is disabled or hidden keeps the
    // focus where it is.
    if (QWidget* pai = controle->parentWidget(); pai && pai->isEnabled() && pai->isVisible())
        controle->setFocus();
}

// The text a required-field check reads from each kind of field control; null when the
// widget is none of them or not required.
std::optional<QString> textoObrigatorio(QWidget* w)
{
    // A required control always answers its text, even when empty; the caller decides, and text
    // made only of spaces counts as filled.
    if (auto* c = qobject_cast<TDBEditC*>(w); c && c->_01Obrigatorio())
        return c->text();
    if (auto* c = qobject_cast<TDBMemoC*>(w); c && c->_01Obrigatorio())
        return c->toPlainText();
    if (auto* c = qobject_cast<TDBComboBoxC*>(w); c && c->_01Obrigatorio())
        return c->currentText();
    if (auto* c = qobject_cast<TDBLookupComboBoxC*>(w); c && c->_01Obrigatorio())
        return c->currentText();
    return std::nullopt;
}

// A check that answers false, logged and shown, when it fails itself: nothing is saved unchecked.
bool confere(const QString& unidade, const QString& tabela, const QString& funcao,
             const std::function<bool()>& verificacao)
{
    // Starts false, so a check that throws before it assigns answers false.
    bool resultado = false;
    runGuarded(
        unidade, funcao, [&] { resultado = verificacao(); }, ShowError::Yes, tabela);
    return resultado;
}

const Field* campoPorNome(const Query& q, const QString& nome)
{
    // An empty name gives null, which makes TestaCampoDuplicado add no parent condition.
    return nome.isEmpty() ? nullptr : &q.fieldByName(nome);
}
} // namespace

bool VerificaCamposObrigatorios(QWidget* form)
{
    return confere(kUnidade, QString(), QStringLiteral("VerificaCamposObrigatorios"), [&]() -> bool {
        // A form without a "DSTabela" data source skips the state check and goes straight to the
        // fields.
        if (const auto* tabela = form->findChild<DataSource*>(QStringLiteral("DSTabela"))) {
            const Query::State s = tabela->state();
            if (s != Query::State::Edit && s != Query::State::Insert)
                return false;
        }
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const std::optional<QString> texto = textoObrigatorio(w);
            if (texto && texto->isEmpty()) {
                ExibeAlerta(QStringLiteral("Verifique Os Campos Em Negrito!"), TAPressioneESC);
                focaSePuder(w);
                return false;
            }
        }
        return true;
    });
}

bool VerificaRegistroExistente(const QString& tabela, const QString& campoChave, const QString& campoPai,
                               QWidget* form)
{
    return confere(kUnidadeRegistro, tabela, QStringLiteral("VerificaRegistroExistente"), [&]() -> bool {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Starts true, so controls that are not marked, are empty or have no bound field pass.
            bool livre = true;
            if (auto* e = qobject_cast<TDBEditC*>(w);
                e && e->_04VerificaDuplicado() && !e->text().isEmpty()) {
                // An edit control not bound to a field is not tested.
                if (const Field* testado = e->field()) {
                    const Query& q = testado->query();
                    livre = TestaCampoDuplicado(tabela, campoPorNome(q, campoPai), q.fieldByName(campoChave),
                                                *testado);
                }
            } else if (auto* l = qobject_cast<TDBLookupComboBoxC*>(w);
                       l && l->_04VerificaDuplicado() && !l->currentText().isEmpty() && l->field() &&
                       l->listSource() && l->listSource()->query()) {
                // The list's row of the chosen entry holds the value under test.
                Query& lista = *l->listSource()->query();
                // When the chosen key is not found in the list's query, the control is not tested
                // and passes.
                if (lista.locate(l->keyField(), l->keyValue())) {
                    const Query& q = l->field()->query();
                    livre = TestaCampoDuplicado(tabela, campoPorNome(q, campoPai), q.fieldByName(campoChave),
                                                lista.fieldByName(l->keyField()));
                }
            }
            if (!livre) {
                focaSePuder(w);
                return false;
            }
        }
        return true;
    });
}

bool TestaCampoDuplicado(const QString& tabela, const Field* pai, const Field& chave, const Field& testado)
{
    return confere(kUnidadeRegistro, tabela, QStringLiteral("TestaCampoDuplicado"), [&]() -> bool {
        // Table and column names are validated before they go into the text; values travel only as
        // bound parameters.
        const QString campo = checkedIdentifier(testado.name());
        const QString campoChave = checkedIdentifier(chave.name());
        QString sql = QStringLiteral("select %1 from %2 where ").arg(campoChave, checkedIdentifier(tabela));
        QVariantMap valores;
        // Text is compared with upper() on both sides, so "Ana" matches "ANA"; other kinds compare
        // the raw typed value.
        if (testado.kind() == Field::Kind::String || testado.kind() == Field::Kind::Memo) {
            sql += QStringLiteral("upper(%1) = upper(:valor)").arg(campo);
            valores[QStringLiteral("valor")] = testado.asString();
        } else {
            sql += QStringLiteral("%1 = :valor").arg(campo);
            valores[QStringLiteral("valor")] = testado.value();
        }
        // The key as read: a row being inserted has none and is compared with every row.
        if (const QVariant lido = chave.oldValue(); !lido.isNull()) {
            // For example, a row read with key 7 leaves out only the row whose key is 7.
            sql += QStringLiteral(" and %1 <> :chave").arg(campoChave);
            valores[QStringLiteral("chave")] = lido;
        }
        if (pai) {
            // Not "=": a missing parent would then match no row and let every duplicate through.
            sql += QStringLiteral(" and %1 is not distinct from :pai").arg(checkedIdentifier(pai->name()));
            // A null parent value therefore matches the rows whose parent is also null.
            valores[QStringLiteral("pai")] = pai->value();
        }
        // One row is enough to prove a duplicate; ordering by the key makes the message name the
        // lowest matching key.
        sql += QStringLiteral(" order by 1 limit 1");
        QSqlQuery q = testado.query().connection().query(sql, valores);
        // No other row holds the value, so it is unique.
        if (!q.next())
            return true;
        // q.value(0) is the key of the other row that holds the value.
        ExibeAlerta(testado.displayLabel() + QLatin1Char(' ') + testado.asString() +
                        QStringLiteral(" já Informado no ") + chave.displayLabel() + QLatin1Char(' ') +
                        q.value(0).toString(),
                    TAPressioneESC);
        return false;
    });
}
