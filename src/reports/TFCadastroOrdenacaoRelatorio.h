#pragma once

#include "forms/TFCadastroBasicoPadrao.h"

class DBCheckBox;
class TDBLookupComboBoxC;

// "Ordenação": one sort key of a report, among its printed columns.
class TFCadastroOrdenacaoRelatorio : public TFCadastroBasicoPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroOrdenacaoRelatorio(QWidget* parent = nullptr);

    TDBLookupComboBoxC* dblCampo;
    DBCheckBox* ckDecrescente;
};
