/*
 * Builds a report from exactly what a grid shows and opens its preview. ImprimeLista asks the
 * orientation, fills a ReportDefinition from the grid's visible columns in display order, and
 * wraps the grid's query in LinhasGrade so the layout reads each row through the grid's texts,
 * except money, which is read as a number. While the preview is open the grid's data source is
 * disabled, and its earlier state comes back when the preview closes. RazaoSocialRelatorio and
 * RelogioRelatorio also feed the reports built in ImprimeRelatorio.cpp.
 */
#include "reports/ImprimeLista.h"

#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "forms/AcoesLista.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/report/ReportLayout.h"
#include "reports/ReportPreview.h"
#include "reports/TFSelecionaOrientacao.h"

#include <QScopeGuard>
#include <vector>

namespace {
// The grid's rows as it shows them: its order and search filter, its texts; money as a number
// for the report to write.
class LinhasGrade : public ReportRows
{
public:
    // Maps one printed column to a field index of the query; moeda makes value() return the raw
    // number instead of the grid's text.
    struct Coluna
    {
        int campo;
        bool moeda;
    };

    LinhasGrade(const Query& lista, std::vector<Coluna> colunas)
        : m_lista(lista), m_colunas(std::move(colunas))
    {}

    int rowCount() const override { return m_lista.recordCount(); }
    // `column` indexes m_colunas, which ImprimeLista fills in step with definicao.columns, so
    // report column N reads field m_colunas[N].campo. A null money value becomes an empty string,
    // which prints as empty text; any other money value becomes a double for NumberFormat::Money2
    // to write.
    QVariant value(int row, int column) const override
    {
        const Coluna& c = m_colunas[size_t(column)];
        if (c.moeda) {
            const QVariant v = m_lista.valueAt(row, c.campo);
            return v.isNull() ? QVariant(QString()) : QVariant(v.toDouble());
        }
        return m_lista.textAt(row, c.campo);
    }

private:
    // Held by reference: the query must outlive this object, as the grid's query does in
    // ImprimeLista, where this object lives only until the preview closes.
    const Query& m_lista;
    std::vector<Coluna> m_colunas;
};

// The font's size in points, from a pixel size at 96 per inch when that is how it was given.
int tamanhoEmPontos(const QFont& fonte)
{
    // QFont::pointSize() is -1 for a font set by pixels, so the pixel size is converted: 16 px
    // gives 16 * 72 / 96 = 12 points.
    return fonte.pointSize() > 0 ? fonte.pointSize() : qRound(fonte.pixelSize() * 72.0 / 96.0);
}

// Returns whatever the dialog left in orientacao; ImprimeLista reads 1 as landscape and any other
// value as portrait.
int perguntaOrientacao()
{
    TFSelecionaOrientacao janela;
    janela.exec();
    return janela.orientacao;
}
} // namespace

QString RazaoSocialRelatorio()
{
    // Reads the table as it already stands, without opening it or moving it: an inactive or empty
    // table gives an empty string, otherwise the razaosocial of its current record.
    Query& emitente = DMConexao().TabEmitente();
    return emitente.isActive() && emitente.recordCount() > 0
               ? emitente.fieldByName(QStringLiteral("razaosocial")).asString()
               : QString();
}

std::function<QDateTime()>& RelogioRelatorio()
{
    // One shared clock for every report: replacing the function changes the printed time of all
    // reports made after it.
    static std::function<QDateTime()> relogio = [] { return QDateTime::currentDateTime(); };
    return relogio;
}

void ImprimeLista(TDBGridC* grade, const QString& titulo, const QString& filtros, const QString& pesquisa)
{
    // Without a query nothing is asked and nothing is shown.
    Query* lista = grade->query();
    if (!lista)
        return;
    ReportDefinition definicao;
    definicao.orientation =
        perguntaOrientacao() == 1 ? ReportOrientation::Landscape : ReportOrientation::Portrait;
    definicao.title = QStringLiteral("Relatório de ") + titulo;
    definicao.company = RazaoSocialRelatorio();
    definicao.printedAt = RelogioRelatorio()();
    // The row height follows the grid's font: an 8-point grid gives 17.00787402 * 8 / 10, about
    // 13.6 units.
    definicao.rowHeight = RowHeightForFontSize(tamanhoEmPontos(grade->font()));
    std::vector<LinhasGrade::Coluna> colunas;
    // Walks in display order, so reordered columns print as arranged. Hidden columns and columns
    // without a field in the query are skipped for both lists, keeping the two lists in step.
    for (int ordem = 0; ordem < grade->columnCount(); ++ordem) {
        const int coluna = grade->columnAtOrder(ordem);
        if (!grade->isColumnVisible(coluna))
            continue;
        const Field* campo = lista->findField(grade->columnField(coluna));
        if (!campo)
            continue;
        // Only float fields marked as currency are money; every other number is taken from the
        // grid's text with NumberFormat::None.
        const bool moeda = campo->kind() == Field::Kind::Float && campo->isCurrency();
        ReportColumn c;
        c.title = grade->columnTitle(coluna);
        c.width = grade->columnWidth(coluna);
        c.font = grade->font();
        c.format = moeda ? NumberFormat::Money2 : NumberFormat::None;
        definicao.columns << c;
        colunas.push_back({campo->index(), moeda});
    }
    // Either part alone is enough: with an empty pesquisa and filtros "X" the note reads "Filtro
    // Aplicado:  X", with two spaces.
    if (!pesquisa.isEmpty() || !filtros.isEmpty())
        definicao.footerNote = QStringLiteral("Filtro Aplicado: ") + pesquisa + QStringLiteral(" ") + filtros;

    const LinhasGrade linhas(*lista, std::move(colunas));
    const ReportLayout layout(definicao, linhas);
    // The rows stay as printed while the preview is open.
    DataSource* fonte = grade->dataSource();
    const bool ativa = fonte && fonte->isEnabled();
    if (fonte)
        fonte->setEnabled(false);
    // Restores the state the source had before, not simply enabled, so a source that was already
    // disabled stays so; the guard also runs if the preview throws.
    const auto reativa = qScopeGuard([fonte, ativa] {
        if (fonte)
            fonte->setEnabled(ativa);
    });
    ReportPreview previa(layout, grade->window());
    previa.exec();
}

void RegistraImpressaoLista()
{
    // The context's module name becomes the report's title.
    RegistraAcaoLista(AcaoLista::Impressao,
                      [](const ContextoAcao& c) { ImprimeLista(c.grade, c.modulo, c.filtros, c.pesquisa); });
}
