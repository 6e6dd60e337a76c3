#include "controls/TEditFiltroC.h"

#include "controls/CharacterFilter.h"

#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>

TEditFiltroC::TEditFiltroC(QWidget* parent) : QLineEdit(parent) {}

QString TEditFiltroC::operador(const QString& filtro)
{
    static const QList<std::pair<QString, QString>> operadores = {
        {QStringLiteral("Maior ou Igual"), QStringLiteral(" >= ")},
        {QStringLiteral("Menor ou Igual"), QStringLiteral(" <= ")},
        {QStringLiteral("Maior"), QStringLiteral(" > ")},
        {QStringLiteral("Menor"), QStringLiteral(" < ")},
        {QStringLiteral("Igual"), QStringLiteral(" = ")},
        {QStringLiteral("Diferente"), QStringLiteral(" <> ")},
        {QStringLiteral("Contém"), QStringLiteral(" ilike ")},
    };
    for (const auto& [palavra, op] : operadores)
        if (palavra == filtro)
            return op;
    return {};
}

CondicaoFiltro TEditFiltroC::FormulaWhare(const QString& parametro) const
{
    static const QRegularExpression coluna(QStringLiteral("\\A[a-z_][a-z0-9_]*(\\.[a-z_][a-z0-9_]*)?\\z"));
    if (!coluna.match(Campo.toLower()).hasMatch())
        throw std::invalid_argument("Campo de filtro inválido: " + Campo.toStdString());
    const QString op = operador(Filtro);
    if (op.isEmpty())
        throw std::invalid_argument("Filtro desconhecido: " + Filtro.toStdString());

    const QString digitado = text();
    const QString marcador = QLatin1Char(':') + parametro;
    CondicaoFiltro c;
    switch (TipoValor) {
    case TNenhum: {
        const bool contem = op == QStringLiteral(" ilike ");
        const QString valor = contem ? QLatin1Char('%') + digitado + QLatin1Char('%') : digitado;
        const QString fim = contem ? QStringLiteral(" ") : QString();
        QString literal = valor;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        c.sql = Campo + op + marcador + fim;
        c.parametros.insert(parametro, valor);
        c.texto = Campo + op + QLatin1Char('\'') + literal + QLatin1Char('\'') + fim;
        return c;
    }
    case TInteiro: {
        if (digitado.isEmpty())
            return {};
        bool ok = false;
        const qlonglong valor = digitado.toLongLong(&ok);
        if (!ok)
            throw ValorDigitadoIncorreto();
        c.sql = Campo + op + marcador + QLatin1Char(' ');
        c.parametros.insert(parametro, valor);
        c.texto = Campo + op + QString::number(valor) + QLatin1Char(' ');
        return c;
    }
    case TFloat: {
        if (digitado.isEmpty())
            return {};
        QString ponto = digitado;
        ponto.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double valor = QLocale::c().toDouble(ponto, &ok);
        if (!ok)
            throw ValorDigitadoIncorreto();
        c.sql = Campo + op + marcador + QLatin1Char(' ');
        c.parametros.insert(parametro, valor);
        c.texto = Campo + op + ponto + QLatin1Char(' ');
        return c;
    }
    }
    return {};
}

void TEditFiltroC::keyPressEvent(QKeyEvent* event)
{
    if (TipoValor != TNenhum) {
        const CharacterFilter permitidos(TipoValor == TFloat ? QStringLiteral(",") : QString(), nullptr);
        if (permitidos.refuses(*event)) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}
