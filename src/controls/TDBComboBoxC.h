#pragma once

#include "controls/FieldControl.h"

#include <QComboBox>

class DataSource;
class Field;
class FieldLink;

// A text field chosen from a list of items or typed; the field holds the text. Made not
// editable (setEditable(false)) it is a fixed list.
class TDBComboBoxC : public FieldControl<QComboBox>
{
    Q_OBJECT

public:
    explicit TDBComboBoxC(QWidget* parent = nullptr);

protected:
    void writeBack() override;

private:
    void refresh();
    void onUserChange();

    bool m_showing = false;
    bool m_modified = false;
};
