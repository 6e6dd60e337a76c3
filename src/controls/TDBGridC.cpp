/*
 * A table view over a data source's query. The query model is wrapped by the header proxy and
 * painted by the cell delegate. The grid keeps its own list of columns, indexed by model column. A
 * model reset matches that list to the query's fields and pushes widths, hiding and order into the
 * header; the header's resize and move signals write back into the list. The current row follows
 * the query both ways: query scrolling moves the selection under m_following, and a user move of
 * the current cell moves the query. Title clicks re-sort the query, and clicks on marker cells
 * toggle boolean fields.
 */
#include "controls/TDBGridC.h"

#include "base/uFuncoesUteis.h"
#include "controls/GridCellDelegate.h"
#include "controls/GridHeaderProxy.h"
#include "controls/TDBLookupComboBoxC.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/Query.h"
#include "platform/data/QueryTableModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>

const QString TDBGridC::kMarcaCrescente = QStringLiteral(" ↓");
const QString TDBGridC::kMarcaDecrescente = QStringLiteral(" ↑");
const QColor TDBGridC::kCorLinhaImpar = QColor(233, 233, 233);

namespace {
const QString kModulo = QStringLiteral("TDBGridC");
// Default widths: a field's display width in characters, within these bounds.
constexpr int kMinDefaultChars = 4;
constexpr int kMaxDefaultChars = 40;
} // namespace

TDBGridC::TDBGridC(QWidget* parent)
    : QTableView(parent), m_model(new QueryTableModel(nullptr, this)), m_proxy(new GridHeaderProxy(this)),
      m_delegate(new GridCellDelegate(this))
{
    // The proxy's constructor gives it no parent, so it is parented here and is deleted with the
    // grid.
    m_proxy->setParent(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    setItemDelegate(m_delegate);
    // The view's own sorting stays off; sorting goes through title clicks and the query's index
    // field names.
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setWordWrap(false);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setSectionsMovable(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setHighlightSections(false);
    // A title click sorts; it must not select the column as a plain table view does.
    disconnect(titles, SIGNAL(sectionPressed(int)), this, SLOT(selectColumn(int)));
    disconnect(titles, &QHeaderView::sectionPressed, this, &QTableView::selectColumn);
    connect(titles, &QHeaderView::sectionClicked, this, &TDBGridC::onTitleClicked);
    connect(titles, &QHeaderView::sectionResized, this, &TDBGridC::onSectionResized);
    connect(titles, &QHeaderView::sectionMoved, this, &TDBGridC::onSectionMoved);
    // Every row has the same height, so the view never measures rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    updateRowHeight();
    m_proxy->setTitleFont(titles->font());
    // Every reset of the proxy's model rebuilds the column list, the marker flags and the header,
    // then selects the query's row.
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &TDBGridC::onModelReset);
}

TDBGridC::~TDBGridC()
{
    // A data source among the grid's own children goes only after this body: it must not call
    // back into a grid that is half gone.
    for (const auto& link : std::as_const(m_sourceLinks))
        disconnect(link);
}

// ---- data source ------------------------------------------------------------------------------

DataSource* TDBGridC::dataSource() const
{
    return m_dataSource;
}

Query* TDBGridC::query() const
{
    return m_model->query();
}

void TDBGridC::setDataSource(DataSource* source)
{
    // The old source's connections go first, so a replaced source no longer drives the grid. A
    // destroyed source unhooks itself through the destroyed connection.
    for (const auto& link : std::as_const(m_sourceLinks))
        disconnect(link);
    m_sourceLinks.clear();
    m_dataSource = source;
    if (source) {
        m_sourceLinks << connect(source, &DataSource::queryChanged, m_model, &QueryTableModel::setQuery);
        m_sourceLinks << connect(source, &DataSource::scrolled, this, &TDBGridC::followQuery);
        m_sourceLinks << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    m_model->setQuery(source ? source->query() : nullptr);
    followQuery();
}

void TDBGridC::followQuery()
{
    const Query* q = query();
    // No query, or an inactive one, gives row -1.
    const int row = q && q->isActive() ? q->currentRow() : -1;
    const QModelIndex now = currentIndex();
    if (m_proxy->columnCount() == 0)
        return;
    // A row the model does not have leaves the selection alone; only a query with no current row
    // (-1) clears it.
    if (row < 0 || row >= m_proxy->rowCount()) {
        if (now.isValid() && row < 0) {
            m_following = true;
            selectionModel()->clear();
            m_following = false;
        }
        return;
    }
    // Already on the row: nothing changes, so the column the user was in stays.
    if (now.isValid() && now.row() == row)
        return;
    int column = now.isValid() ? now.column() : -1;
    // The current column is kept when it is visible; otherwise the lowest order with a visible
    // column wins. Example: the current column is hidden, order 0 is column 2 (hidden) and order 1
    // is column 0 (visible), so column 0 is chosen. With no columns it falls back to 0.
    for (int pos = 0; (column < 0 || !isColumnVisible(column)) && pos < m_columns.size(); ++pos)
        column = columnAtOrder(pos);
    column = std::max(0, column);
    const QModelIndex target = m_proxy->index(row, column);
    // m_following keeps currentChanged from moving the query back while the grid is only following
    // it.
    m_following = true;
    // In row selection the whole row is selected along with the current cell.
    const auto rows =
        selectionBehavior() == SelectRows ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate;
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | rows);
    m_following = false;
    scrollTo(target);
}

void TDBGridC::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    Query* q = query();
    // recNo counts from 1 and view rows from 0, so row 4 is record 5. Nothing is done when the
    // query is already on that record or the grid is following it.
    if (m_following || !current.isValid() || !q || !q->isActive() || q->recNo() == current.row() + 1)
        return;
    // An error raised by moveTo is logged and shown by callHandler. A queued followQuery runs
    // after the view has finished its own current-change handling.
    callHandler([&] { q->moveTo(current.row() + 1); }, objectName() + QStringLiteral(".OnCellClick"));
    // A move the query refused (a row that could not be posted) puts the grid back on its row.
    if (q->recNo() != current.row() + 1)
        QMetaObject::invokeMethod(this, &TDBGridC::followQuery, Qt::QueuedConnection);
}

// ---- columns ----------------------------------------------------------------------------------

QStringList TDBGridC::modelFields() const
{
    QStringList out;
    const Query* q = query();
    // fieldIndex maps each model column to its query field, so the names come out in model order.
    for (int c = 0, n = m_model->columnCount(); c < n && q; ++c)
        out << q->field(m_model->fieldIndex(c)).name();
    return out;
}

GridColumn TDBGridC::defaultColumn(const QString& field) const
{
    GridColumn c;
    c.field = field;
    const Field* f = query() ? query()->findField(field) : nullptr;
    const QFontMetrics fm(font());
    // Example: a display width of 60 is clamped to 40 characters; with an average character width
    // of 7 that is 280 pixels, unless the title plus the sort marker is wider; then 12 pixels are
    // added.
    const int chars = std::clamp(f ? f->displayWidth() : 10, kMinDefaultChars, kMaxDefaultChars);
    const QString label = f ? f->displayLabel() : field;
    const int titleWidth =
        QFontMetrics(horizontalHeader()->font()).horizontalAdvance(label + kMarcaCrescente);
    c.width = std::max(chars * fm.averageCharWidth(), titleWidth) + 12;
    return c;
}

void TDBGridC::onModelReset()
{
    // Before the query has fields, the columns (a restored layout) wait for them.
    if (m_proxy->columnCount() > 0)
        m_columns = reconcileGridColumns(m_columns, modelFields(),
                                         [this](const QString& field) { return defaultColumn(field); });
    // The marker flags are indexed like m_columns, so they are rebuilt after the list is matched.
    rebuildMarkerColumns();
    applyColumns();
    followQuery();
}

void TDBGridC::applyColumns()
{
    QHeaderView* titles = horizontalHeader();
    // A header whose count differs from the list (a restored layout waiting for fields) is left as
    // it is.
    if (titles->count() != m_columns.size())
        return;
    // m_applying keeps onSectionResized and onSectionMoved from writing the header's own changes
    // back into the list while it is being set up.
    m_applying = true;
    for (int c = 0; c < m_columns.size(); ++c) {
        titles->resizeSection(c, m_columns[c].width);
        titles->setSectionHidden(c, !m_columns[c].visible);
    }
    // Sections are placed in ascending order, so each move leaves the positions already filled in
    // place. Example: the column with order 0 is moved to visual 0 first, then the one with order
    // 1 to visual 1, and so on.
    for (int pos = 0; pos < m_columns.size(); ++pos) {
        const int column = columnAtOrder(pos);
        if (column >= 0 && titles->visualIndex(column) != pos)
            titles->moveSection(titles->visualIndex(column), pos);
    }
    m_applying = false;
    m_proxy->titlesChanged();
}

void TDBGridC::onSectionResized(int column, int, int newSize)
{
    // Hiding a section shrinks it to nothing; the column keeps its width for when it shows.
    if (m_applying || !validColumn(column) || newSize <= 0 || horizontalHeader()->isSectionHidden(column))
        return;
    m_columns[column].width = newSize;
}

void TDBGridC::onSectionMoved()
{
    // After a drag, every column's order is read again from its visual index, because one move
    // shifts the positions of all the columns between its old and new place.
    if (m_applying || horizontalHeader()->count() != m_columns.size())
        return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_columns[c].order = horizontalHeader()->visualIndex(c);
}

int TDBGridC::columnOf(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field == field)
            return c;
    return -1;
}

QString TDBGridC::columnField(int column) const
{
    return validColumn(column) ? m_columns[column].field : QString();
}

QString TDBGridC::columnTitle(int column) const
{
    if (!validColumn(column))
        return {};
    const GridColumn& c = m_columns[column];
    if (!c.title.isEmpty())
        return c.title;
    const Field* f = query() ? query()->findField(c.field) : nullptr;
    return f ? f->displayLabel() : c.field;
}

void TDBGridC::setColumnTitle(int column, const QString& title)
{
    if (!validColumn(column))
        return;
    m_columns[column].title = title;
    m_proxy->titlesChanged();
}

bool TDBGridC::isColumnVisible(int column) const
{
    return validColumn(column) && m_columns[column].visible;
}

void TDBGridC::setColumnVisible(int column, bool visible)
{
    if (!validColumn(column))
        return;
    m_columns[column].visible = visible;
    applyColumns();
}

int TDBGridC::columnWidth(int column) const
{
    return validColumn(column) ? m_columns[column].width : 0;
}

void TDBGridC::setColumnWidth(int column, int width)
{
    if (!validColumn(column) || width <= 0)
        return;
    // A width is never stored below the header's minimum section size.
    m_columns[column].width = std::max(width, horizontalHeader()->minimumSectionSize());
    applyColumns();
}

int TDBGridC::columnOrder(int column) const
{
    return validColumn(column) ? m_columns[column].order : -1;
}

int TDBGridC::columnAtOrder(int order) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].order == order)
            return c;
    return -1;
}

void TDBGridC::moveColumn(int column, int toOrder)
{
    if (!validColumn(column) || toOrder < 0 || toOrder >= m_columns.size())
        return;
    // The columns between the old and new order shift by one to close the gap and open a new one.
    // Example: moving from order 1 to 3 turns orders 2 and 3 into 1 and 2, and the moved column
    // takes 3.
    const int from = m_columns[column].order;
    for (GridColumn& c : m_columns) {
        if (from < toOrder && c.order > from && c.order <= toOrder)
            --c.order;
        else if (toOrder < from && c.order >= toOrder && c.order < from)
            ++c.order;
    }
    m_columns[column].order = toOrder;
    applyColumns();
}

Qt::Alignment TDBGridC::columnAlignment(int column) const
{
    return validColumn(column) ? Qt::Alignment(m_columns[column].alignment) : Qt::Alignment();
}

void TDBGridC::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (!validColumn(column))
        return;
    // The proxy reads alignment at paint time, so a repaint is enough.
    m_columns[column].alignment = int(alignment);
    viewport()->update();
}

// ---- layout -----------------------------------------------------------------------------------

QByteArray TDBGridC::saveLayout() const
{
    return encodeGridLayout(m_columns);
}

void TDBGridC::restoreDefaultLayout()
{
    // With the list cleared, the match makes every column from defaultColumn.
    m_columns.clear();
    onModelReset();
}

bool TDBGridC::restoreLayout(const QByteArray& bytes)
{
    QString reason;
    std::optional<QList<GridColumn>> layout = decodeGridLayout(bytes, &reason);
    // A layout that cannot be decoded is logged with its reason and replaced by the default
    // layout; false tells the caller.
    if (!layout) {
        GravaLogErro(kModulo, QString(), false, reason + QStringLiteral("; usado o layout padrão"),
                     objectName() + QStringLiteral(".restoreLayout"));
        restoreDefaultLayout();
        return false;
    }
    QStringList unknown;
    // Unknown fields can only be found once the model has columns. The match drops them, and the
    // false return reports that the layout was not used in full.
    if (m_proxy->columnCount() > 0) {
        const QStringList fields = modelFields();
        for (const GridColumn& c : std::as_const(*layout))
            if (!fields.contains(c.field))
                unknown << c.field;
    }
    m_columns = *layout;
    onModelReset();
    if (unknown.isEmpty())
        return true;
    GravaLogErro(kModulo, QString(), false,
                 QStringLiteral("Layout da grade com campos que a lista não tem: %1")
                     .arg(unknown.join(QStringLiteral(", "))),
                 objectName() + QStringLiteral(".restoreLayout"));
    return false;
}

// ---- title sorting ----------------------------------------------------------------------------

TDBLookupComboBoxC* TDBGridC::_09DBLookupOrdenacao() const
{
    return m_lookupOrdenacao;
}

void TDBGridC::set_09DBLookupOrdenacao(TDBLookupComboBoxC* lookup)
{
    m_lookupOrdenacao = lookup;
}

TDBGridC::SortMark TDBGridC::sortMark(int column) const
{
    // Only the column showing the last field sorted carries the mark.
    return validColumn(column) && m_columns[column].field == m_markedField ? m_mark : SortMark::None;
}

void TDBGridC::LimparTitulos()
{
    m_markedField.clear();
    m_mark = SortMark::None;
    m_proxy->titlesChanged();
}

void TDBGridC::onTitleClicked(int column)
{
    if (!m_ordenaPorTitulo || !validColumn(column))
        return;
    callHandler([&] { ordenaPorTitulo(column); }, objectName() + QStringLiteral(".OnTitleClick"));
}

void TDBGridC::setSortField(const QString& field, const QString& sortField)
{
    // Mapping a field to itself or to nothing removes the entry, so the column sorts on its own
    // field.
    if (sortField.isEmpty() || sortField == field)
        m_sortFields.remove(field);
    else
        m_sortFields.insert(field, sortField);
}

void TDBGridC::ordenaPorTitulo(int column)
{
    if (_03AntesdeOrdenarLista)
        _03AntesdeOrdenarLista(column);
    LimparTitulos();
    Query* q = query();
    if (!q)
        return;
    const QString field = m_columns[column].field;
    const QString sortField = m_sortFields.value(field, field);
    const QString ascending = sortField + QStringLiteral(" ASC");
    // Ascending on this sort field flips to descending; anything else (descending, another field,
    // no sort) gives ascending. Example: with "Nome ASC" set, a click sets "Nome DESC" and marks
    // descending.
    const bool wasAscending = q->indexFieldNames() == ascending;
    // The query re-sorts the rows it holds; the database is not asked again.
    q->setIndexFieldNames(wasAscending ? sortField + QStringLiteral(" DESC") : ascending);
    m_markedField = field;
    m_mark = wasAscending ? SortMark::Descending : SortMark::Ascending;
    m_proxy->titlesChanged();
    if (m_lookupOrdenacao)
        m_lookupOrdenacao->Limpar();
    if (_04DepoisdeOrdenarLista)
        _04DepoisdeOrdenarLista(column);
}

// ---- marker columns ---------------------------------------------------------------------------

void TDBGridC::set_10UsaCampoMarcador(bool usa)
{
    m_usaCampoMarcador = usa;
    viewport()->update();
}

void TDBGridC::set_11CampoMarcador(const QString& campos)
{
    m_campoMarcador = campos;
    rebuildMarkerColumns();
    viewport()->update();
}

void TDBGridC::set_12ImgTrue(const QPixmap& img)
{
    m_imgTrue = img;
    viewport()->update();
}

void TDBGridC::set_13ImgFalse(const QPixmap& img)
{
    m_imgFalse = img;
    viewport()->update();
}

void TDBGridC::rebuildMarkerColumns()
{
    // Names are split on commas as given, with no trimming, so each name must match a field name
    // exactly.
    const QStringList names = m_campoMarcador.split(QLatin1Char(','));
    // fill also resizes the flags to the column count, so the flags line up with m_columns after a
    // match.
    m_markerColumns.fill(false, m_columns.size());
    for (int c = 0; c < m_columns.size(); ++c)
        m_markerColumns[c] = !m_campoMarcador.isEmpty() && names.contains(m_columns[c].field);
}

bool TDBGridC::drawsMarkerPictures() const
{
    return m_usaCampoMarcador && !m_campoMarcador.isEmpty() && !m_imgTrue.isNull() && !m_imgFalse.isNull();
}

void TDBGridC::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const Qt::MouseButton button = event->button();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const QPoint position = event->position().toPoint();
    Query* q = query();
    // Marker toggling runs only on a left-button release over an active query. The host's mouse-up
    // hook runs on every release.
    if (m_usaCampoMarcador && !m_campoMarcador.isEmpty() && q && q->isActive() && button == Qt::LeftButton)
        callHandler(
            [&] {
                toggleMarker(indexAt(position));
                callHandler(_OnDepoisExecutarMarcador, this,
                            objectName() + QStringLiteral("._OnDepoisExecutarMarcador"));
            },
            objectName() + QStringLiteral(".OnMouseUp"));
    if (_OnMouseUP)
        callHandler([&] { _OnMouseUP(button, modifiers, position); },
                    objectName() + QStringLiteral("._OnMouseUP"));
}

void TDBGridC::toggleMarker(const QModelIndex& hit)
{
    // The recNo check confirms that the query really moved to the clicked row, since the move can
    // be refused.
    Query* q = query();
    // Only the current cell counts: the click has just made it current.
    if (hit.isValid() && hit == currentIndex() && isMarkerColumn(hit.column()) &&
        q->recNo() == hit.row() + 1) {
        // A browsing query is put into edit state before the field changes.
        if (q->state() == Query::State::Browse)
            q->edit();
        Field& f = q->field(m_model->fieldIndex(hit.column()));
        f.setValue(!f.asBoolean());
    }
    // Without the apply flag, the change waits in the edit buffer. With it, the record is posted
    // and cached updates are applied, even when the click hit no marker cell.
    if (!m_applyAposMarcador)
        return;
    if (q->state() == Query::State::Edit || q->state() == Query::State::Insert)
        q->post();
    if (q->cachedUpdates() && q->updatesPending())
        q->applyUpdates();
}

// ---- drawing ----------------------------------------------------------------------------------

QColor TDBGridC::cellBackground(int row, bool selected) const
{
    if (selected)
        return palette().color(QPalette::Active, QPalette::Highlight);
    // Row 0 gives (0+1)%2 == 1, so the first, third and fifth rows get the shaded colour and the
    // others white.
    return (row + 1) % 2 == 1 ? kCorLinhaImpar : QColor(Qt::white);
}

void TDBGridC::updateRowHeight()
{
    // Four pixels are added to the font height; both the minimum and the default size are set, so
    // the fixed rows take exactly that height.
    const int height = fontMetrics().height() + 4;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void TDBGridC::paintEvent(QPaintEvent* event)
{
    // Resets the hook-failure flag, so a failing draw hook is logged at most once per paint.
    m_delegate->startPaint();
    QTableView::paintEvent(event);
}

void TDBGridC::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // A font change refits the row height and the bold title font, which is copied from the
    // header's font.
    if (event->type() == QEvent::FontChange) {
        updateRowHeight();
        m_proxy->setTitleFont(horizontalHeader()->font());
    }
}
