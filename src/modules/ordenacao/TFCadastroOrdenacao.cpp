/*
 * Builds the sort-order register window on TabOrdenacao. Code, name and the "Posicionar no Início
 * da Lista" check box sit in one panel, with Panel1 below them holding the column list of the sort
 * order being edited. That list is created once, on the first show, from the sort order's code and
 * the origin grid, and is released in done before the dialog closes. Panel1 follows the data
 * source's state and is disabled while a new sort order is being inserted.
 */
#include "modules/ordenacao/TFCadastroOrdenacao.h"

#include "controls/DBCheckBox.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "modules/ordenacao/TDMOrdenacao.h"
#include "modules/ordenacao/TFListaCampos_Ordenacao.h"
#include "modules/ordenacao/UCCampos_Ordenacao.h"
#include "modules/ordenacao/UCOrdenacao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QVBoxLayout>

TFCadastroOrdenacao::TFCadastroOrdenacao(QWidget* parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroOrdenacao"));
    setWindowTitle(QStringLiteral("Cadastro Ordenação Filtro"));
    DSTabela->setQuery(&DMOrdenacao().TabOrdenacao());
    auto* campos = new QWidget(PainelSuperior);
    CamposCadastro cadastro(campos, DSTabela);
    edtCodigo =
        cadastro.adiciona(QStringLiteral("Código"), QStringLiteral("codordenacao"), new TDBEditC(campos));
    // The code is required but the edit is disabled, so the user never types it.
    edtCodigo->set_01Obrigatorio(true);
    edtCodigo->set_03SomenteNumeros(true);
    edtCodigo->setEnabled(false);
    edtNomeOrdenacao = cadastro.adiciona(QStringLiteral("Nome Ordenação"), QStringLiteral("nomeordenacao"),
                                         new TDBEditC(campos));
    edtNomeOrdenacao->set_01Obrigatorio(true);
    edtNomeOrdenacao->set_04VerificaDuplicado(true);
    ckPosicionaInicio =
        cadastro.adiciona(QString(), QStringLiteral("posicionainiciolista"),
                          new DBCheckBox(QStringLiteral("Posicionar no Início da Lista"), campos));
    Panel1 = new QWidget(PainelSuperior);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(220);
    // Reuses a vertical layout PainelSuperior already has. qobject_cast returns null when the
    // layout is missing or of another kind, and then a new one is made.
    auto* layout = qobject_cast<QVBoxLayout*>(PainelSuperior->layout());
    if (!layout)
        layout = new QVBoxLayout(PainelSuperior);
    layout->addWidget(campos);
    // A stretch of 1 gives Panel1 all the spare height, with a minimum of 220.
    layout->addWidget(Panel1, 1);
    // Keeps Panel1 in step with the record. For example, saving a new sort order takes the state
    // from Insert to Browse, and that enables the columns.
    connect(DSTabela, &DataSource::stateChanged, this, [this] { habilitaColunas(); });
    Acoes = {.confirmar = [] { UCOrdenacao::OrdenacaoGravar(); }, .cancelar = UCOrdenacao::OrdenacaoCancelar};
}

void TFCadastroOrdenacao::habilitaColunas()
{
    // A sort order's columns need the sort order saved first.
    Panel1->setEnabled(DSTabela->state() != Query::State::Insert);
}

void TFCadastroOrdenacao::FormShow()
{
    TFCadastroPadrao::FormShow();
    HabilitaBotoesNavegacao(false);
    habilitaColunas();
    // The QPointer guard keeps a second show from building another list. If the list is destroyed
    // elsewhere, the pointer becomes null and the next show builds it again.
    if (!m_campos) {
        const Query& registro = DMOrdenacao().TabOrdenacao();
        // The code is read from the record as it stands on the first show.
        m_campos = UCCampos_Ordenacao::ChamaListaCampos_Ordenacao(
            Panel1, registro.fieldByName(QStringLiteral("codordenacao")).asInteger(), DSTabela,
            DGListaOrigem);
    }
}

void TFCadastroOrdenacao::done(int resultado)
{
    // The column list is released and the pointer cleared before the base done closes the dialog,
    // so a later show starts with no list.
    if (m_campos) {
        UCCampos_Ordenacao::LiberaListaCampos_Ordenacao(m_campos);
        m_campos = nullptr;
    }
    TFCadastroPadrao::done(resultado);
}
