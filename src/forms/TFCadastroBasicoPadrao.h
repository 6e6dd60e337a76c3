#pragma once

#include "forms/RegisterDialog.h"

// The register window of a detail row (one column of a sort order): "Confirmar", "Cancelar"
// and "Suporte" only. The detail's form gives its controller's calls in Acoes.
class TFCadastroBasicoPadrao : public RegisterDialog
{
    Q_OBJECT

public:
    explicit TFCadastroBasicoPadrao(QWidget* parent = nullptr);

    int CodigoPai = 0;
    QString CampoPai;

protected:
    void showEvent(QShowEvent* event) override;
};
