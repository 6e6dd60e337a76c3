/*
 * Turns a report formula into a muparser expression and evaluates it once per row. traduz walks
 * the text once: each quoted title becomes a numbered variable qv_campoN, and a comma between two
 * digits becomes a decimal point. Stray commas, assignments and the reserved prefix outside quotes
 * set m_erro instead. The constructor binds each variable to a slot of Avaliador::valores, then
 * parses and test-evaluates once. avalia copies one row's values into those slots and evaluates
 * again. When the formula failed, m_avaliador stays null and every avalia call answers with
 * m_erro.
 */
#include "reports/core/FormulaRelatorio.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <muParser.h>
#include <vector>

namespace {
// The variable of the formula's n-th field. The formula's own text may not use the prefix, so
// only a quoted title reaches a value.
const QString kPrefixo = QStringLiteral("qv_campo");

bool digito(const QString& texto, qsizetype i)
{
    // Positions -1 and past the end are not digits, so a comma at either end of the formula is
    // refused.
    return i >= 0 && i < texto.size() && texto.at(i) >= QLatin1Char('0') && texto.at(i) <= QLatin1Char('9');
}

// An equals sign that is not part of a comparison (<=, >=, ==, !=): muparser would assign.
bool atribuicao(const QString& texto, qsizetype i)
{
    // In "a<=b" the '=' follows '<', and in "a==b" each '=' touches the other, so both are
    // comparisons. In "a=b" the '=' touches neither and is refused.
    static const QString comparam = QStringLiteral("<>!=");
    const bool antes = i > 0 && comparam.contains(texto.at(i - 1));
    const bool depois = i + 1 < texto.size() && texto.at(i + 1) == QLatin1Char('=');
    return !antes && !depois;
}
} // namespace

struct FormulaRelatorio::Avaliador
{
    mu::Parser parser;
    std::vector<double> valores;
};

FormulaRelatorio::FormulaRelatorio(const QString& formula, const QList<Campo>& campos)
{
    const QString expressao = traduz(formula, campos);
    if (!m_erro.isEmpty())
        return;
    auto a = std::make_unique<Avaliador>();
    // One slot per distinct field, each filled with 1.0 so the trial evaluation below has values.
    // The vector is not resized after this, so the pointers given to DefineVar stay valid.
    a->valores.assign(size_t(m_campos.size()), 1.0);
    try {
        for (qsizetype i = 0; i < m_campos.size(); ++i)
            a->parser.DefineVar((kPrefixo + QString::number(i)).toStdString(), &a->valores[size_t(i)]);
        a->parser.SetExpr(expressao.toStdString());
        // Parsed now, so a syntax error shows before the first row.
        a->parser.Eval();
    } catch (const mu::Parser::exception_type& e) {
        m_erro = QStringLiteral("fórmula inválida: %1").arg(QString::fromStdString(e.GetMsg()));
        return;
    }
    m_avaliador = std::move(a);
}

FormulaRelatorio::~FormulaRelatorio() = default;

QString FormulaRelatorio::traduz(const QString& formula, const QList<Campo>& campos)
{
    QString saida;
    for (qsizetype i = 0; i < formula.size(); ++i) {
        const QChar c = formula.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype fim = formula.indexOf(QLatin1Char('"'), i + 1);
            if (fim < 0) {
                m_erro = QStringLiteral("aspas sem fechamento");
                return {};
            }
            const QString titulo = formula.mid(i + 1, fim - i - 1);
            const auto campo = std::find_if(campos.cbegin(), campos.cend(), [&](const Campo& k) {
                return k.caption.compare(titulo, Qt::CaseInsensitive) == 0;
            });
            if (campo == campos.cend()) {
                m_erro = QStringLiteral("\"%1\" não é uma coluna numérica visível do relatório").arg(titulo);
                return {};
            }
            // Variables are shared by field: a title used twice, or two titles on the same field,
            // read one variable and so one value in avalia.
            qsizetype n = m_campos.indexOf(campo->campo);
            if (n < 0) {
                n = m_campos.size();
                m_campos << campo->campo;
            }
            // The spaces keep the name apart from the characters next to it. For example, 2"Preço"
            // becomes 2 qv_campo0.
            saida += QLatin1Char(' ') + kPrefixo + QString::number(n) + QLatin1Char(' ');
            i = fim;
        } else if (c == QLatin1Char(',')) {
            if (!digito(formula, i - 1) || !digito(formula, i + 1)) {
                m_erro = QStringLiteral("vírgula fora de um número");
                return {};
            }
            // "1,5" becomes "1.5".
            saida += QLatin1Char('.');
        } else if (c == QLatin1Char('=') && atribuicao(formula, i)) {
            m_erro = QStringLiteral("atribuição não é permitida");
            return {};
        } else {
            saida += c;
        }
    }
    // Only what the quotes put in may name a field.
    QString fora = formula;
    // Quoted parts are removed before the search, so a title that contains the prefix is allowed,
    // while a bare qv_campo0 in any letter case is refused.
    fora.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
    if (fora.contains(kPrefixo, Qt::CaseInsensitive)) {
        m_erro = QStringLiteral("nome reservado na fórmula");
        return {};
    }
    return saida;
}

std::optional<double> FormulaRelatorio::avalia(const QList<QVariant>& valores, QString* falha)
{
    const auto falhou = [falha](const QString& motivo) -> std::optional<double> {
        if (falha)
            *falha = motivo;
        return std::nullopt;
    };
    if (!m_avaliador)
        return falhou(m_erro);
    if (valores.size() != m_campos.size())
        return falhou(QStringLiteral("número de valores diferente do de campos"));
    for (qsizetype i = 0; i < valores.size(); ++i) {
        const QVariant& v = valores.at(i);
        // A null value returns without setting `falha`, so the cell stays empty and does not count
        // as a failure.
        if (v.isNull())
            return std::nullopt;
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            return falhou(QStringLiteral("o valor de \"%1\" não é um número").arg(m_campos.at(i)));
        m_avaliador->valores[size_t(i)] = d;
    }
    try {
        int resultados = 0;
        const double* r = m_avaliador->parser.Eval(resultados);
        // Only a single result is accepted; muparser can return several from one expression.
        if (resultados != 1)
            return falhou(QStringLiteral("a fórmula dá %1 resultados").arg(resultados));
        // Infinity and NaN, such as the result of a division by zero, are refused.
        if (!std::isfinite(r[0]))
            return falhou(QStringLiteral("resultado não é um número finito (divisão por zero?)"));
        return r[0];
    } catch (const mu::Parser::exception_type& e) {
        return falhou(QString::fromStdString(e.GetMsg()));
    }
}
