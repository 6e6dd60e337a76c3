#pragma once

#include "forms/TFCadastroPadrao.h"
#include "modules/ordenacao/TFListaCampos_Ordenacao.h"

#include <QPointer>

class DBCheckBox;
class TDBEditC;
class TDBGridC;

// "Cadastro Ordenação Filtro": a sort order, with the list of its columns in Panel1. The
// columns can be edited once the sort order is saved.
class TFCadastroOrdenacao : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroOrdenacao(QWidget* parent = nullptr);

    TDBEditC* edtCodigo;
    TDBEditC* edtNomeOrdenacao;
    DBCheckBox* ckPosicionaInicio;
    QWidget* Panel1;
    // The list whose columns the sort order is made of.
    QPointer<TDBGridC> DGListaOrigem;
    // The column list shown in Panel1 while the window is open.
    TFListaCampos_Ordenacao* ListaCampos() const { return m_campos; }

public slots:
    void done(int resultado) override;

protected:
    void FormShow() override;

private:
    void habilitaColunas();

    QPointer<TFListaCampos_Ordenacao> m_campos;
};
