#pragma once

#include "base/DialogProvider.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers ExibeAlerta and ObterCampo from a script and records every call, so a test can
// assert the exact messages. Installed while it lives (the previous provider comes back
// afterwards). A call with no matching scripted answer fails the running test; answers
// left unused when it goes away fail it too.
class ScriptedDialogs : public DialogProvider
{
public:
    struct Call
    {
        enum Kind { Alerta, Campo } kind;
        QString texto; // the alert's message or the input's prompt
        TTipoAlerta tipo = TAPressioneESC;
        QString confirma;
        QString cancela;
        PedidoCampo campo;
    };

    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    // The next ExibeAlerta answers `resposta`.
    ScriptedDialogs& answerAlerta(bool resposta);
    // The next ExibeAlerta fails with `erro`, as a window that cannot come up.
    ScriptedDialogs& failAlerta(const QString& erro);
    // The next ObterCampo is confirmed with `valor`, or cancelled.
    ScriptedDialogs& answerCampo(bool confirmado, const QString& valor = QString());

    const QList<Call>& calls() const { return m_calls; }
    QStringList alertTexts() const;
    int pendingAnswers() const { return m_answers.size(); }

    bool alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                const QString& cancela) override;
    bool obterCampo(const PedidoCampo& pedido, QString& valor) override;

private:
    struct Answer
    {
        Call::Kind kind;
        bool ok;
        QString valor;
        QString erro;
    };
    bool take(Call::Kind kind, const QString& texto, Answer& answer);

    DialogProvider* m_previous;
    QList<Answer> m_answers;
    QList<Call> m_calls;
};
