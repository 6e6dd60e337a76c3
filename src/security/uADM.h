#pragma once

#include <QString>
#include <functional>

// Administrator authorisation of one operation, by password or by card, each attempt
// recorded in operacaoadm.

// What the administrator window answered.
struct RespostaADM
{
    bool confirmado = false;
    int codfuncionario = 0; // 0: nobody chosen
    QString senha;
};

// Shows the administrator window (TFADM) and answers what the user did. The window unit
// registers it at start-up; without one, the password method counts as cancelled.
using JanelaADM = std::function<RespostaADM()>;
void RegistraJanelaADM(JanelaADM janela);

// True when an administrator authorised `operacao`; DM1().CodFuncionarioLiberacao then holds
// him. The card method is used when QConfiguracao's retaguardausacartaosenhaadm is set.
// Throws DbError when the attempt cannot be recorded.
bool SolicitarLiberacaoADM(const QString& operacao, const QString& formulario);

// The administrator with this code and password, or 0 (not found, or not an administrator).
int AdministradorDaSenha(int codfuncionario, const QString& senha);
// Whether the card text carries the prefix, in any letter case (an empty prefix never does).
bool CartaoTemPrefixo(const QString& texto, const QString& prefixo);
// The administrator of a card: the text without the prefix must be an employee's code, and
// that employee an administrator. Otherwise 0.
int AdministradorDoCartao(const QString& texto, const QString& prefixo);
