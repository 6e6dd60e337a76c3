#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

// One update script of the list; its position in the list is its version.
class TSql
{
public:
    TSql() = default;

    // Kept with every item for the suite's stored format; always 0, never read.
    int VarsaoBanco() const { return m_varsaoBanco; }
    void setVarsaoBanco(int value) { m_varsaoBanco = value; }
    // Free notes, never executed.
    const QStringList& Observacoes() const { return m_observacoes; }
    void setObservacoes(const QStringList& lines) { m_observacoes = lines; }
    // The script: one or more statements separated by ";".
    const QStringList& SQL() const { return m_sql; }
    void setSQL(const QStringList& lines) { m_sql = lines; }

private:
    int m_varsaoBanco = 0;
    QStringList m_observacoes;
    QStringList m_sql;
};

// The ordered collection of update scripts.
class TSqlS
{
public:
    explicit TSqlS(QObject* owner = nullptr) : m_owner(owner) {}

    QObject* owner() const { return m_owner; }
    int Count() const { return int(m_items.size()); }
    // A new empty item at the end.
    TSql& Add();
    void Clear() { m_items.clear(); }

    const TSql& GetSQLBanco(int index) const { return m_items.at(index); }
    void SetSQLBanco(int index, const TSql& item) { m_items[index] = item; }
    TSql& SQLBanco(int index) { return m_items[index]; }
    const TSql& SQLBanco(int index) const { return m_items.at(index); }

private:
    QObject* m_owner;
    QList<TSql> m_items;
};

// The update script list as compiled into the program.
class TAtualizacaoBanco : public QObject
{
    Q_OBJECT
public:
    explicit TAtualizacaoBanco(QObject* parent = nullptr);

    TSqlS& ListaAtualizacoes() { return m_lista; }
    const TSqlS& ListaAtualizacoes() const { return m_lista; }

    // One entry per item in list order: the item's whole script (lines joined by line breaks).
    QStringList TotasAtualizacoes() const;

    // Replaces the list by the one built into the program.
    void carregarListaEmbutida();

    // Where the built-in list lives: NNNN.sql per non-empty item, NNNN.obs for its notes,
    // and "count" with the number of items.
    static QString pastaRecursos();
    static QString nomeArquivo(int versao, const QString& extensao);

private:
    TSqlS m_lista;
};
