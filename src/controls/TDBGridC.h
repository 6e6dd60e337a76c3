#pragma once

#include "controls/Eventos.h"
#include "controls/GridLayout.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <functional>

class DataSource;
class GridCellDelegate;
class GridHeaderProxy;
class Query;
class QueryTableModel;
class TDBLookupComboBoxC;

// The list grid of every list, search and history window: the rows of a data source's query
// on alternating colours, sorted by a click on a title, with optional Boolean marker columns
// drawn as pictures and toggled by a click. The current row is the query's current record.
//
// Columns are addressed by their index in the model (one per visible field of the query, in
// field order); where a column shows on screen is its order. The grid keeps its own list of
// columns (title, width, visibility, order, alignment), applies it again whenever the query's
// rows or fields are reset, and saves and restores it as a layout.
class TDBGridC : public QTableView
{
    Q_OBJECT

public:
    enum class SortMark { None, Ascending, Descending };
    using TColumnEvent = std::function<void(int column)>;
    using TDrawColumnCellEvent =
        std::function<void(QPainter* painter, const QRect& rect, int row, int column, bool selected)>;
    using TMouseEvent =
        std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& position)>;

    // Markers shown after a sorted column's title.
    static const QString kMarcaCrescente;   // " ↓"
    static const QString kMarcaDecrescente; // " ↑"
    // Background of odd record numbers.
    static const QColor kCorLinhaImpar;

    explicit TDBGridC(QWidget* parent = nullptr);
    ~TDBGridC() override;

    DataSource* dataSource() const;
    void setDataSource(DataSource* source);
    Query* query() const;
    QueryTableModel* queryModel() const { return m_model; }

    bool _01OrdenaPorTitulo() const { return m_ordenaPorTitulo; }
    void set_01OrdenaPorTitulo(bool ordena) { m_ordenaPorTitulo = ordena; }
    TColumnEvent _03AntesdeOrdenarLista;
    TColumnEvent _04DepoisdeOrdenarLista;
    TDBLookupComboBoxC* _09DBLookupOrdenacao() const;
    void set_09DBLookupOrdenacao(TDBLookupComboBoxC* lookup);
    bool _10UsaCampoMarcador() const { return m_usaCampoMarcador; }
    void set_10UsaCampoMarcador(bool usa);
    // Field names separated by commas, compared exactly with the columns' fields.
    const QString& _11CampoMarcador() const { return m_campoMarcador; }
    void set_11CampoMarcador(const QString& campos);
    bool _11ApplyAposMarcador() const { return m_applyAposMarcador; }
    void set_11ApplyAposMarcador(bool apply) { m_applyAposMarcador = apply; }
    const QPixmap& _12ImgTrue() const { return m_imgTrue; }
    void set_12ImgTrue(const QPixmap& img);
    const QPixmap& _13ImgFalse() const { return m_imgFalse; }
    void set_13ImgFalse(const QPixmap& img);
    // Called last for every cell painted, with the model row and column.
    TDrawColumnCellEvent _OnDrawColumnCell;
    // Called last on every mouse release over the rows, with the event's button, modifiers
    // and position in the viewport.
    TMouseEvent _OnMouseUP;
    // Called after a left click has been handled as a marker click, also when it hit no
    // marker column.
    TNotifyEvent _OnDepoisExecutarMarcador;

    // A title click on the column of `field` sorts by `sortField` instead: for a value shown as
    // text that does not sort as its value (a date and time as dd/mm/yyyy). Empty: the field itself.
    void setSortField(const QString& field, const QString& sortField);

    // Plain titles without sort markers on every column.
    void LimparTitulos();
    SortMark sortMark(int column) const;

    int columnCount() const { return int(m_columns.size()); }
    // The model column showing a field (exact name), or -1.
    int columnOf(const QString& field) const;
    QString columnField(int column) const;
    // The title shown without any sort marker: the column's own, else its field's label.
    QString columnTitle(int column) const;
    // An empty title gives the column back its field's label.
    void setColumnTitle(int column, const QString& title);
    bool isColumnVisible(int column) const;
    void setColumnVisible(int column, bool visible);
    // The width the column has when shown, also while it is hidden.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);
    // Screen position, 0 = leftmost; and the column at a position, or -1.
    int columnOrder(int column) const;
    int columnAtOrder(int order) const;
    void moveColumn(int column, int toOrder);
    Qt::Alignment columnAlignment(int column) const;
    // 0: the field's own alignment (numbers to the right).
    void setColumnAlignment(int column, Qt::Alignment alignment);
    const QList<GridColumn>& columns() const { return m_columns; }

    // The columns as the form settings store them.
    QByteArray saveLayout() const;
    // Applies a saved layout; true when it applied whole. Bytes that are no layout of this
    // version give the default layout; a column whose field the query no longer shows is left
    // out. Both write one line to the error log (not shown) and answer false. Fields the layout
    // does not name get default columns at the end. Before the query has fields the layout
    // waits for them.
    bool restoreLayout(const QByteArray& bytes);
    // One column per visible field, titled with its display label, at its default width.
    void restoreDefaultLayout();

    // The background of a cell: selected in the highlight colour, else by record number (row + 1),
    // odd on light grey and even on white. The text is white on a selected cell, else black.
    QColor cellBackground(int row, bool selected) const;
    static QColor cellForeground(bool selected) { return selected ? Qt::white : Qt::black; }

    // For the cell painter.
    bool isMarkerColumn(int column) const
    {
        return column >= 0 && column < m_markerColumns.size() && m_markerColumns[column];
    }
    bool drawsMarkerPictures() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void onTitleClicked(int column);
    void ordenaPorTitulo(int column);
    void toggleMarker(const QModelIndex& hit);
    void followQuery();
    void onModelReset();
    void onSectionResized(int column, int oldSize, int newSize);
    void onSectionMoved();
    void applyColumns();
    void rebuildMarkerColumns();
    QStringList modelFields() const;
    GridColumn defaultColumn(const QString& field) const;
    void updateRowHeight();
    bool validColumn(int column) const { return column >= 0 && column < m_columns.size(); }

    QPointer<DataSource> m_dataSource;
    QList<QMetaObject::Connection> m_sourceLinks;
    QueryTableModel* m_model;
    GridHeaderProxy* m_proxy;
    GridCellDelegate* m_delegate;

    QList<GridColumn> m_columns; // by model column once the query has fields
    QList<bool> m_markerColumns; // by model column
    QString m_markedField;
    QHash<QString, QString> m_sortFields; // field -> the field a title click sorts by
    SortMark m_mark = SortMark::None;
    bool m_applying = false;
    bool m_following = false;

    bool m_ordenaPorTitulo = false;
    QPointer<TDBLookupComboBoxC> m_lookupOrdenacao;
    bool m_usaCampoMarcador = false;
    QString m_campoMarcador;
    bool m_applyAposMarcador = false;
    QPixmap m_imgTrue;
    QPixmap m_imgFalse;
};
