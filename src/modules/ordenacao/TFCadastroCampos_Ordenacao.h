#pragma once

#include "forms/TFCadastroBasicoPadrao.h"

class DBCheckBox;
class TDBLookupComboBoxC;

// "Campos Ordenação": one column of a sort order, chosen among the calling list's columns.
class TFCadastroCampos_Ordenacao : public TFCadastroBasicoPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroCampos_Ordenacao(QWidget* parent = nullptr);

    TDBLookupComboBoxC* DBLookupComboBoxC1;
    DBCheckBox* ckDecrescente;
};
