/*
 * Turns whatever a handler throws into a log entry and a user message. runGuarded calls the
 * handler and catches anything that escapes; it logs the raw text through GravaLogErro and shows
 * the text that userMessageFor picks. AlreadyReported ends the run silently, because the user was
 * already told.
 */
#include "base/GuardedRunner.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/DbError.h"

namespace {
const QString kConexaoPerdida =
    QStringLiteral("A conexão com o banco de dados foi perdida. Tente novamente.");
const QString kRegistroEmUso =
    QStringLiteral("O registro está em uso por outro usuário. Aguarde e tente novamente.");

// lock_timeout and statement_timeout: another session holds what the statement waited for.
bool waitedTooLong(const DbError& e)
{
    // The SQLSTATE codes are compared as text.
    return e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("57014");
}
} // namespace

QString userMessageFor(const std::exception& error)
{
    // Tested first, so a refused value always shows its own fixed text, whatever its what() says.
    if (dynamic_cast<const InvalidValue*>(&error))
        return InvalidValue::userMessage();
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        if (db->connectionLost())
            return kConexaoPerdida;
        if (waitedTooLong(*db))
            return kRegistroEmUso;
        // Any other database error shows the server's message as it is.
        return db->message();
    }
    return QString::fromUtf8(error.what());
}

bool runGuarded(const QString& modulo, const QString& funcao, const std::function<void()>& handler,
                ShowError show, const QString& tabela)
{
    QString logged;
    QString shown;
    try {
        handler();
        return true;
    } catch (const AlreadyReported&) {
        return false;
    } catch (const DbError& e) {
        logged = e.message();
        shown = userMessageFor(e);
    } catch (const std::exception& e) {
        logged = QString::fromUtf8(e.what());
        shown = userMessageFor(e);
    } catch (...) {
        logged = shown = QStringLiteral("Erro desconhecido");
    }
    // exibir is false here because showing is decided by `show` below, so the message is never
    // shown twice.
    GravaLogErro(modulo, tabela, false, logged, funcao);
    if (show == ShowError::Yes)
        ExibeMensagemErro(shown);
    return false;
}
