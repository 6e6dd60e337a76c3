#pragma once

#include <QString>

// The login's decisions, without its window.
class Login
{
public:
    // The credentials remembered in arquivo.ini ([bd] usuario and senha).
    struct Lembrado
    {
        QString usuario;
        QString senha;
        // The login happens by itself only when both are set.
        bool automatico() const { return !usuario.isEmpty() && !senha.isEmpty(); }
    };
    static Lembrado lembrado();

    // Checks the credentials against company database `banco` (empty: the database DBPostgres
    // already points at) before anything changes there. Accepted: QFuncionarioLogado holds the
    // employee, the database is brought up to date and activated (AtivarDB), DBLogin is closed,
    // and the answer is true. Refused: the user is told so and the answer is false; the
    // database is left as it was. Passwords are compared as stored, in plain text, because the
    // suite's other programs share table funcionario.
    static bool confirmar(const QString& banco, const QString& usuario, const QString& senha);

    static QString mensagemRecusado();
};
