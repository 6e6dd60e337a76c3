#pragma once

#include "forms/filtro/TFFiltroPadrao.h"

class QDateEdit;

// A filter comparing a date column with a date, today's at first.
class TFFiltroDate : public TFFiltroPadrao
{
    Q_OBJECT

public:
    explicit TFFiltroDate(QWidget* parent = nullptr);

    QDateEdit* dtData;

protected:
    void confirma() override;
    void showEvent(QShowEvent* event) override;
};
