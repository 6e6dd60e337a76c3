#pragma once

#include <QString>

class Field;

// Brazilian document and telephone numbers as typed into fields, and numbers as SQL text.

// The text without ".", " ", ",", "-", "/", "(" and ")".
QString LimpaMascara(const QString& texto);

// Check digits (modulo 11) of an 11-digit CPF, punctuated or not. Anything that is not 11
// digits once cleaned, or eleven equal digits, is invalid.
bool ValidaCpf(const QString& texto);
// Check digits (modulo 11) of a 14-digit CNPJ, punctuated or not. Fourteen zeros pass.
bool ValidaCnpj(const QString& texto);

// 12345678909 -> 123.456.789-09
QString MascaraCpf(const QString& cpf);
// 11222333000181 -> 11.222.333/0001-81
QString MascaraCnpj(const QString& cnpj);

// While the field's dataset is editing or inserting: punctuates a valid CPF or CNPJ; anything
// else typed is, with `informa`, reported ("Valor Digitado Incorretamente") and emptied. An
// empty field is left alone.
void FormataCpfCnpj(Field& campo, bool informa);
// While the field's dataset is editing or inserting: a number of 8 to 11 digits becomes
// (  )1234-5678, (  )91234-5678, (11)1234-5678 or (11)91234-5678; other lengths stay as typed.
void FormataTelefone(Field& campo);

// The shortest text of the value with "." as the decimal separator, for SQL text.
QString FloatParaTextoPonto(double valor);
