#pragma once

#include <QGroupBox>
#include <QStringList>

class DataSource;
class Field;
class FieldLink;
class QButtonGroup;
class QGridLayout;
class QRadioButton;

// A text field chosen among fixed items shown as radio buttons, laid out in `Columns` columns;
// the field holds the item's text. A value that is none of the items checks no button.
class TDBRadioGroupC : public QGroupBox
{
    Q_OBJECT

public:
    explicit TDBRadioGroupC(const QString& titulo, QWidget* parent = nullptr);

    const QStringList& Items() const { return m_items; }
    void setItems(const QStringList& items);
    int Columns() const { return m_columns; }
    void setColumns(int columns);
    // The item checked, -1 when none is.
    int ItemIndex() const;
    QRadioButton* botao(int item) const;

    void setDataSource(DataSource* source);
    void setDataField(const QString& name);
    Field* field() const;

private:
    void refresh();
    void arranja();
    void onClicked(int item);

    FieldLink* m_link;
    QButtonGroup* m_grupo;
    QGridLayout* m_layout;
    QStringList m_items;
    int m_columns = 1;
};
