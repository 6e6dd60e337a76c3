#pragma once

#include <QCheckBox>

class DataSource;
class Field;
class FieldLink;

// A Boolean field as a check box; a click writes it at once.
class DBCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DBCheckBox(const QString& text, QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    void setDataField(const QString& name);
    Field* field() const;

private:
    void refresh();
    void onClicked(bool checked);

    FieldLink* m_link;
};
