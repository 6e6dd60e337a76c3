/*
 * Handles Brazilian CPF, CNPJ and telephone numbers in fields, and numbers as SQL text.
 * LimpaMascara strips punctuation; the validators compute modulo-11 check digits from weight
 * tables; the Mascara functions insert punctuation at fixed positions. The Formata functions
 * rewrite a Field only while its query is editing or inserting. FloatParaTextoPonto writes a
 * number with '.' as the decimal point.
 */
#include "base/cFuncoesUteis.h"

#include "base/uFuncoesUteis.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <array>

namespace {
bool soDigitos(const QString& texto)
{
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

int digito(const QString& texto, int i)
{
    // The caller must have checked that the text is all digits and long enough.
    return texto.at(i).unicode() - '0';
}

// The modulo-11 check digit of the first `pesos.size()` digits: 0 for remainders below 2.
template <size_t N> int digitoVerificador(const QString& numero, const std::array<int, N>& pesos)
{
    int soma = 0;
    for (size_t i = 0; i < N; ++i)
        soma += digito(numero, int(i)) * pesos[i];
    // For example, a sum of 295 leaves 9, giving 11 - 9 = 2; a remainder of 0 or 1 gives 0.
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

bool editando(const Field& campo)
{
    // Only the Edit and Insert states count, so browsing a record never rewrites its fields.
    const Query::State estado = campo.query().state();
    return estado == Query::State::Edit || estado == Query::State::Insert;
}

// Inserts `sinais[i]` after the digit at position `apos[i]` (1-based).
QString pontua(const QString& numero, std::initializer_list<std::pair<int, QChar>> sinais)
{
    QString saida = numero;
    int deslocamento = 0;
    for (const auto& [apos, sinal] : sinais) {
        // Each insertion shifts later positions by one. For "12345678909" with 3, 6 and 9, the
        // insertions land at 3, 7 and 11, giving "123.456.789-09".
        saida.insert(apos + deslocamento, sinal);
        ++deslocamento;
    }
    return saida;
}
} // namespace

QString LimpaMascara(const QString& texto)
{
    // The blank is one of the stripped characters.
    static const QString pontuacao = QStringLiteral(". ,-/()");
    QString limpo;
    limpo.reserve(texto.size());
    for (const QChar c : texto)
        if (!pontuacao.contains(c))
            limpo.append(c);
    return limpo;
}

bool ValidaCpf(const QString& texto)
{
    const QString cpf = LimpaMascara(texto);
    // The length is checked after cleaning, so "123.456.789-09" gets through.
    if (cpf.size() != 11 || !soDigitos(cpf))
        return false;
    if (cpf.count(cpf.at(0)) == cpf.size())
        return false;
    static constexpr std::array<int, 9> pesos1{10, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 10> pesos2{11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    // For 12345678909, the first sum is 210, remainder 1, digit 0; the second sum is 255,
    // remainder 2, digit 9. Both match the last two digits.
    return digitoVerificador(cpf, pesos1) == digito(cpf, 9) &&
           digitoVerificador(cpf, pesos2) == digito(cpf, 10);
}

bool ValidaCnpj(const QString& texto)
{
    const QString cnpj = LimpaMascara(texto);
    if (cnpj.size() != 14 || !soDigitos(cnpj))
        return false;
    static constexpr std::array<int, 12> pesos1{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr std::array<int, 13> pesos2{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return digitoVerificador(cnpj, pesos1) == digito(cnpj, 12) &&
           digitoVerificador(cnpj, pesos2) == digito(cnpj, 13);
}

QString MascaraCpf(const QString& cpf)
{
    // There is no length check: this expects exactly 11 digits.
    return pontua(cpf, {{3, QLatin1Char('.')}, {6, QLatin1Char('.')}, {9, QLatin1Char('-')}});
}

QString MascaraCnpj(const QString& cnpj)
{
    return pontua(
        cnpj, {{2, QLatin1Char('.')}, {5, QLatin1Char('.')}, {8, QLatin1Char('/')}, {12, QLatin1Char('-')}});
}

void FormataCpfCnpj(Field& campo, bool informa)
{
    if (!editando(campo))
        return;
    // The mask is stripped first, so an already punctuated value is checked again and punctuated
    // the same way.
    const QString numero = LimpaMascara(campo.asString());
    if (numero.isEmpty())
        return;
    if (numero.size() == 11 && ValidaCpf(numero)) {
        campo.setValue(MascaraCpf(numero));
    } else if (numero.size() == 14 && ValidaCnpj(numero)) {
        campo.setValue(MascaraCnpj(numero));
    } else if (informa) {
        ExibeAlerta(QStringLiteral("Valor Digitado Incorretamente"), TAPressioneESC);
        campo.clear();
    }
}

void FormataTelefone(Field& campo)
{
    if (!editando(campo))
        return;
    const QString numero = LimpaMascara(campo.asString());
    const qsizetype n = numero.size();
    // For "11912345678" the DDD is "11" and the subscriber "912345678", giving "(11)91234-5678".
    // For "12345678" there is no DDD, giving "(  )1234-5678".
    if (n < 8 || n > 11)
        return;
    const QString ddd = n >= 10 ? numero.left(2) : QStringLiteral("  ");
    const QString assinante = n >= 10 ? numero.mid(2) : numero;
    campo.setValue(QLatin1Char('(') + ddd + QLatin1Char(')') + assinante.left(assinante.size() - 4) +
                   QLatin1Char('-') + assinante.right(4));
}

QString FloatParaTextoPonto(double valor)
{
    // Uses the default locale without group separators, so no thousands mark reaches the SQL text.
    QLocale sistema;
    sistema.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fixed notation: the text goes into SQL, where "1e+05" would read as another number.
    QString texto = sistema.toString(valor, 'f', QLocale::FloatingPointShortest);
    // Only a comma decimal point needs replacing. In a locale with '.' as its decimal point,
    // nothing is found and the text stays as it is.
    const qsizetype virgula = texto.indexOf(QLatin1Char(','));
    if (virgula >= 0)
        texto[virgula] = QLatin1Char('.');
    return texto;
}
