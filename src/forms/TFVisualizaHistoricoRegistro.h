#pragma once

#include "dialogs/ModalDialog.h"

class DataSource;
class TDBMemoC;

// One history entry's text, read-only, closed with Esc.
class TFVisualizaHistoricoRegistro : public ModalDialog
{
    Q_OBJECT

public:
    // Shows the field "informacoes" of the history list's current row.
    explicit TFVisualizaHistoricoRegistro(DataSource* historico, QWidget* parent = nullptr);

    TDBMemoC* dbmHistorico;
};
