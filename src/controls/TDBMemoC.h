#pragma once

#include "controls/FieldControl.h"

#include <QPlainTextEdit>

class DataSource;
class Field;
class FieldLink;

// A multi-line edit of a text field; typed text reaches the field when the focus leaves or the
// record is posted.
class TDBMemoC : public FieldControl<QPlainTextEdit>
{
    Q_OBJECT

public:
    explicit TDBMemoC(QWidget* parent = nullptr);

protected:
    void writeBack() override;

private:
    void refresh();
    void onTextChanged();

    bool m_showing = false;
    bool m_modified = false;
};
