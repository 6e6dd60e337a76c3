#pragma once

#include "forms/filtro/TFFiltroPadrao.h"

class QLineEdit;

// A filter on a text column: equal or different ignoring case, or containing the text.
class TFFiltroString : public TFFiltroPadrao
{
    Q_OBJECT

public:
    explicit TFFiltroString(QWidget* parent = nullptr);

    QLineEdit* edtcampo;

protected:
    void confirma() override;
};
