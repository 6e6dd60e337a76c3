#pragma once

#include "forms/TFCadastroPadrao.h"

#include <QPointer>
#include <array>
#include <tuple>

class DBCheckBox;
class QAction;
class QGroupBox;
class QTabWidget;
class QVBoxLayout;
class TDBEditC;
class TDBGridC;
class TDBRadioGroupC;

// "Cadastro Relatório": a report definition, with its columns, filters and orderings on three
// tabs. The columns' controls edit the current column, written as soon as it is posted.
class TFCadastroRelatorio : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroRelatorio(QWidget* parent = nullptr);

    // The module's list grid, whose columns "Restaurar Campos" loads again.
    QPointer<TDBGridC> DGListaModulo;

    QGroupBox* GroupBox1;
    TDBEditC* edtCodigo;
    TDBEditC* edtNomeRelatorio;
    TDBRadioGroupC* rgOrientacao;
    TDBEditC* edtTamanho;
    DBCheckBox* ckZebrado;
    QTabWidget* PageControl1;
    QWidget* TabCampos;
    QWidget* TabFiltro;
    QWidget* TabOrdenacao;

    DataSource* DSCampo;
    TDBGridC* DGListaCampo;
    TDBEditC* edtLargura;
    DBCheckBox* ckTotalizar;
    TDBRadioGroupC* rgAlinhamento;
    TDBRadioGroupC* rgFormatacao;
    QPushButton* BtnSobeCampo;
    QPushButton* BtnDesceCampo;
    QPushButton* BtnNovoCampo;
    QPushButton* BtnAlterarCampo;
    QPushButton* BtnExcluirCampo;
    QMenu* PopupCampos;
    QAction* DesmarcarTodos1;
    QAction* MarcarTodos1;
    QAction* ExcluirNaoMarcados1;
    QAction* RestaurarCampos1;

    TDBGridC* DGListaFiltro;
    QPushButton* BtnNovoFiltro;
    QPushButton* BtnAlterarFiltro;
    QPushButton* BtnExcluirFiltro;

    TDBGridC* DGListaOrdenacao;
    QPushButton* BtnSobeOrdenacao;
    QPushButton* BtnDesceOrdenacao;
    QPushButton* BtnNovoOrdenacao;
    QPushButton* BtnAlterarOrdenacao;
    QPushButton* BtnExcluirOrdenacao;

    // The report being edited.
    int Codigo() const;

protected:
    void FormShow() override;
    // F1, F2 and F3 press "Novo", "Alterar" and "Excluir" of the tab shown.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void montaDefinicoes();
    QWidget* montaCampos();
    QWidget* montaFiltros();
    QWidget* montaOrdenacoes();
    // A column of a report kind that is summed and formatted: decimal and calculated columns.
    void HabilitaTotalizar();
    void RestaurarCampos1Click();
    void SemDicas();
    // Buttons of a tab's bar, each running `clique` guarded under its handler's name.
    QPushButton* botao(QWidget* pai, const char* nome, const QString& caption, std::function<void()> clique);
    // "Novo", "Alterar" and "Excluir" of a tab ("BtnNovo<sufixo>"...), acting on `lista`'s rows
    // for the report edited.
    using AcaoDetalhe = void (*)(DataSource* lista, int codigo);
    std::tuple<QPushButton*, QPushButton*, QPushButton*>
    botoesDetalhe(QWidget* aba, QVBoxLayout* layout, const char* sufixo, TDBGridC* lista,
                  const std::array<AcaoDetalhe, 3>& acoes);

    QWidget* m_painelTotalizar;
};
