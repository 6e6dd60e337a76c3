#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Connection;

// The `polling` rows as the polling cycle writes them: one statement for each order, with the
// values fitted to the table: text columns cut to their widths, and characters the company
// database's encoding lacks written as \uXXXX. Throws DbError.
class GravacaoPolling
{
public:
    explicit GravacaoPolling(Connection& conexao);

    // Reads, once, the server encoding, the widths of the text columns and whether orderid has
    // its unique index. Until then nothing is fitted.
    void le();
    bool lida() const { return m_lida; }
    const QString& codificacao() const { return m_codificacao; }
    bool utf8() const { return m_codificacao == QLatin1String("UTF8"); }

    // A value of `coluna` as the table takes it; `pedido`, without width, by encoding only.
    QString ajusta(const QString& coluna, const QString& valor);

    // The code of the order's row and whether it holds the order's document; nullopt when the
    // order has no row.
    struct Estado
    {
        QString code;
        bool completo = false;
    };
    std::optional<Estado> estado(const QString& orderId);

    // The columns taken from the order's document.
    struct Documento
    {
        QString pedido; // empty when the details could not be had yet
        QString tipo;
        QString displayId;
        QDateTime dataHoraPedido;
    };
    struct Linha
    {
        QString orderId;         // fitted
        QVariant code, fullCode; // null: left as they are
        // Written only while the row has no document; none: left as they are.
        std::optional<Documento> documento;
    };
    // Inserts the order's row or updates it, in one statement. True when the row is new.
    bool grava(const Linha& linha);
    // Fills the document columns of the order's row while it still lacks the document. False when
    // no row was changed.
    bool completa(const QString& orderId, const Documento& documento);

private:
    bool guarda(char32_t ponto);
    QVariantMap parametros(const Linha& linha);

    Connection& m_conexao;
    bool m_lida = false;
    QString m_codificacao;
    bool m_orderIdUnico = true;
    QHash<QString, int> m_larguras;
    QHash<char32_t, bool> m_guardados; // what the server answered about each character
};
