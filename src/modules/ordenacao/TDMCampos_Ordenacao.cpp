/*
 * Holds the queries for a sort order's columns in ordenacaocampo. There is one row for the
 * register window, found by :codordenacaocampo and :codordenacao, and the columns of one sort
 * order for the list. A third query builds the columns that can be chosen from a JSON parameter.
 * All three go through ConsultaModulo with the same captions and with decrescente as the yes/no
 * field. The list and the candidate columns get DataSources parented to this object.
 */
#include "modules/ordenacao/TDMCampos_Ordenacao.h"

#include "database/ConsultaModulo.h"
#include "database/ModuloDados.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

namespace {
// The shared select. Each query appends its own where clause.
const QString kColunas =
    QStringLiteral("select opc.codordenacaocampo, opc.codordenacao, opc.campo, opc.caption, "
                   "opc.decrescente, opc.posicao from ordenacaocampo opc");
const Rotulos kRotulos = {
    {"codordenacaocampo", "Código"}, {"codordenacao", "Código Ordenação"}, {"campo", "Campo"},
    {"caption", "Coluna"},           {"decrescente", "Decrescente"},       {"posicao", "Sequência"},
};

// cadastro is true for the two queries on the table and false for the JSON query.
std::unique_ptr<Query> consulta(Connection& c, const QString& sql, bool cadastro)
{
    return ConsultaModulo(c, sql, kRotulos, cadastro, QStringLiteral("decrescente"));
}
} // namespace

TDMCampos_Ordenacao::TDMCampos_Ordenacao(Connection& connection, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMCampos_Ordenacao"));
    m_tabela = consulta(connection,
                        kColunas + QStringLiteral(" where opc.codordenacaocampo = :codordenacaocampo"
                                                  " and opc.codordenacao = :codordenacao"),
                        true);
    // The key cannot be edited in the register window.
    m_tabela->setFieldReadOnly(QStringLiteral("codordenacaocampo"), true);
    // Ties in the sequence (rows written by older versions) still list in one stable order.
    m_lista = consulta(connection,
                       kColunas + QStringLiteral(" where opc.codordenacao = :codordenacao"
                                                 " order by opc.posicao, opc.codordenacaocampo"),
                       true);
    // Hides the codes and the raw field name, so the grid shows only caption, decrescente and
    // posicao.
    for (const char* oculto : {"codordenacaocampo", "campo", "codordenacao"})
        m_lista->setFieldVisible(QString::fromLatin1(oculto), false);
    // The list's columns arrive as one bound value: no name or caption ever becomes SQL.
    m_camposGrid = consulta(connection,
                            QStringLiteral("select cast(c.campo as varchar(150)) as campo, "
                                           "cast(c.caption as varchar(150)) as caption "
                                           "from json_to_recordset(cast(:colunas as json)) "
                                           "as c(campo text, caption text)"),
                            false);
    // Rows are ordered by caption, so the choices appear by their visible name.
    m_camposGrid->setIndexFieldNames(QStringLiteral("caption"));
    m_camposGrid->setFieldReadOnly(QStringLiteral("campo"), true);
    m_camposGrid->setFieldReadOnly(QStringLiteral("caption"), true);
    // The DataSources are QObject children of this module, while the queries are owned through
    // unique_ptr.
    m_dsLista = new DataSource(m_lista.get(), this);
    m_dsLista->setObjectName(QStringLiteral("DSListaCampos_Ordenacao"));
    m_dsCamposGrid = new DataSource(m_camposGrid.get(), this);
    m_dsCamposGrid->setObjectName(QStringLiteral("DSCamposGrid"));
}

// Defined here, where Query is a complete type, so the unique_ptr members can delete their
// queries.
TDMCampos_Ordenacao::~TDMCampos_Ordenacao() = default;

TDMCampos_Ordenacao& DMCampos_Ordenacao()
{
    return ModuloDados<TDMCampos_Ordenacao>();
}
