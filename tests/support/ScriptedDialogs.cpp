/*
 * Stands in as the dialog provider. Each ExibeAlerta or ObterCampo call is first recorded in
 * m_calls, then answered by the oldest scripted answer, which must be of the same kind.
 */
#include "ScriptedDialogs.h"

#include <QTest>
#include <stdexcept>

ScriptedDialogs::ScriptedDialogs() : m_previous(setDialogProvider(this)) {}

ScriptedDialogs::~ScriptedDialogs()
{
    // The previous provider is restored before any failure is reported, so later code never
    // reaches this one once it is gone.
    setDialogProvider(m_previous);
    if (!m_answers.isEmpty() && !QTest::currentTestFailed()) {
        const QByteArray message =
            QByteArray::number(m_answers.size()) + " scripted dialog answer(s) never used";
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
}

ScriptedDialogs& ScriptedDialogs::answerAlerta(bool resposta)
{
    m_answers.append({Call::Alerta, resposta, QString(), QString()});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::failAlerta(const QString& erro)
{
    m_answers.append({Call::Alerta, false, QString(), erro});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerCampo(bool confirmado, const QString& valor)
{
    m_answers.append({Call::Campo, confirmado, valor, QString()});
    return *this;
}

QStringList ScriptedDialogs::alertTexts() const
{
    QStringList texts;
    for (const Call& call : m_calls) {
        if (call.kind == Call::Alerta)
            texts.append(call.texto);
    }
    return texts;
}

bool ScriptedDialogs::take(Call::Kind kind, const QString& texto, Answer& answer)
{
    // A missing or mismatched answer stays in the queue. The call is logged, fails the test, and
    // returns false, as a refusal or a cancel would.
    if (m_answers.isEmpty() || m_answers.first().kind != kind) {
        const QByteArray message =
            QByteArray(kind == Call::Alerta ? "unexpected ExibeAlerta: " : "unexpected ObterCampo: ") +
            texto.toUtf8();
        qCritical("%s", message.constData());
        QTest::qFail(message.constData(), __FILE__, __LINE__);
        return false;
    }
    answer = m_answers.takeFirst();
    return true;
}

bool ScriptedDialogs::alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                             const QString& cancela)
{
    m_calls.append({Call::Alerta, texto, tipo, confirma, cancela, PedidoCampo()});
    Answer answer;
    if (!take(Call::Alerta, texto, answer))
        return false;
    // A failAlerta answer throws instead of answering; the call has already been recorded by then.
    if (!answer.erro.isEmpty())
        throw std::runtime_error(answer.erro.toStdString());
    return answer.ok;
}

bool ScriptedDialogs::obterCampo(const PedidoCampo& pedido, QString& valor)
{
    m_calls.append({Call::Campo, pedido.prompt, TAPressioneESC, QString(), QString(), pedido});
    Answer answer;
    // A cancelled answer returns false and leaves `valor` as the caller passed it.
    if (!take(Call::Campo, pedido.prompt, answer) || !answer.ok)
        return false;
    valor = answer.valor;
    return true;
}
