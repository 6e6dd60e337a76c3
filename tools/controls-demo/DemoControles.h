#pragma once

#include "controls/TEditFiltroC.h"

#include <QDialog>
#include <memory>

class Connection;
class DataSource;
class QComboBox;
class QLabel;
class Query;
class TDBComboBoxC;
class TDBEditC;
class TDBGridC;
class TDBLookupComboBoxC;
class TDBMemoC;
class TEnterTabC;

// Every field control and the grid on one small table of products, to try them by hand and
// to drive them in tests. The tables are temporary: they live in the session only, so the
// window can be opened on any company database without leaving anything behind.
class DemoControles : public QDialog
{
    Q_OBJECT

public:
    explicit DemoControles(Connection& connection, QWidget* parent = nullptr);
    ~DemoControles() override;

    Query& produtos() const { return *m_produtos; }

    TDBGridC* grade;
    QLabel* lbDescricao;
    TDBEditC* edtDescricao;
    TDBEditC* edtPreco;
    TDBEditC* edtCnpjCpf;
    TDBEditC* edtTelefone;
    TDBComboBoxC* cbUnidade;
    TDBLookupComboBoxC* dblCidade;
    TDBMemoC* dbmObservacao;
    QComboBox* cbCampoFiltro;
    QComboBox* cbFiltro;
    TEditFiltroC* edtFiltro;
    QLabel* lbFiltro; // the condition applied, as the user reads it
    TEnterTabC* enterTab;

    void Novo();
    void Gravar();
    void Cancelar();
    void Filtrar();
    void LimparFiltro();

private:
    void criaTabelas();
    void montaTela();
    void abreProdutos(const CondicaoFiltro& condicao);

    Connection& m_connection;
    std::unique_ptr<Query> m_produtos;
    std::unique_ptr<Query> m_cidades;
    DataSource* m_dsProdutos;
    DataSource* m_dsCidades;
};
