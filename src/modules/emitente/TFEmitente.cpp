#include "modules/emitente/TFEmitente.h"

#include "controls/Eventos.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TEnterTabC.h"
#include "database/TDMConexao.h"
#include "forms/AjudaFormulario.h"
#include "modules/cidade/UCCidade.h"
#include "modules/emitente/UCEmitente.h"
#include "modules/regimetributario/UCRegime_Tributario.h"
#include "platform/data/DataSource.h"
#include "shell/base/GuardedRunner.h"
#include "shell/base/cFuncoesUteis.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
struct CampoEmitente
{
    const char* rotulo;
    const char* coluna;
    bool obrigatorio;
    bool digitos;
};

// In the order the window shows them; the two lookups come after "Cidade" and "Site".
const CampoEmitente kCampos[] = {
    {"Razão Social", "razaosocial", true, false},
    {"Nome Fantasia", "nomefantasia", true, false},
    {"Logradouro", "logradouro", true, false},
    {"Número", "numero", true, false},
    {"Complemento", "complemento", false, false},
    {"Bairro", "bairro", true, false},
    {"CEP", "cep", true, false},
    {"Telefone", "telefone", true, false},
    {"Fax", "fax", false, false},
    {"Celular", "celular", false, false},
    {"Responsável", "responsavel", true, false},
    {"CNAE Primário", "cnaeprimario", false, false},
    {"CNAE Secundário", "cnaesecundario", false, false},
    {"CNPJ", "cnpjcpf", true, false},
    {"Insc. Est. / RG", "inscricaoestadualrg", false, false},
    {"Inscrição Municipal", "inscricaomunicipal", false, false},
    {"E-mail", "email", false, false},
    {"Site", "site", false, false},
    {"CPF Responsável", "cpfresponsavel", false, true},
    {"CEI", "cei", false, true},
};
} // namespace

TFEmitente::TFEmitente(QWidget* parent) : ModalDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FEmitente"));
    setWindowTitle(QStringLiteral("Emitente"));
    DataSource* dados = &DMConexao().DSTabEmitente();
    auto* layout = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    layout->addLayout(grade);
    int linha = 0;
    const auto titulo = [&](const QString& texto, QWidget* controle) {
        auto* rotulo = new QLabel(texto, this);
        rotulo->setBuddy(controle);
        grade->addWidget(rotulo, linha / 2, (linha % 2) * 3);
        grade->addWidget(controle, linha / 2, (linha % 2) * 3 + 1);
        ++linha;
        return rotulo;
    };
    const auto lookup = [&](const QString& texto, const QString& coluna, QPushButton*& pesquisa,
                            const QString& nomeBotao) {
        auto* l = new TDBLookupComboBoxC(this);
        l->setObjectName(coluna);
        l->setDataSource(dados);
        l->setDataField(coluna);
        l->set_02Titulo(titulo(texto, l));
        l->set_01Obrigatorio(true);
        pesquisa = new QPushButton(QStringLiteral("..."), this);
        pesquisa->setObjectName(nomeBotao);
        pesquisa->setAutoDefault(false);
        grade->addWidget(pesquisa, (linha - 1) / 2, ((linha - 1) % 2) * 3 + 2);
        return l;
    };
    for (const CampoEmitente& c : kCampos) {
        auto* edit = new TDBEditC(this);
        edit->setObjectName(QString::fromLatin1(c.coluna));
        edit->setDataSource(dados);
        edit->setDataField(QString::fromLatin1(c.coluna));
        edit->set_02Titulo(titulo(QString::fromUtf8(c.rotulo), edit));
        edit->set_01Obrigatorio(c.obrigatorio);
        edit->set_03SomenteNumeros(c.digitos);
        if (QByteArray(c.coluna) == "cep")
            DBLCidade = lookup(QStringLiteral("Cidade"), QStringLiteral("codcidade"), btnPesquisaCidade,
                               QStringLiteral("btnPesquisaCidade"));
        if (QByteArray(c.coluna) == "site")
            DBLRegimeTributario =
                lookup(QStringLiteral("Regime Tributário"), QStringLiteral("codregime"),
                       btnPesquisaRegimeTributario, QStringLiteral("btnPesquisaRegimeTributario"));
    }
    Field& (*campoDe)(const QString&) = [](const QString& nome) -> Field& {
        return DMConexao().TabEmitente().fieldByName(nome);
    };
    for (const char* telefone : {"telefone", "fax", "celular"})
        campo(QString::fromLatin1(telefone))->_OnExit = [campoDe, telefone](QObject*) {
            FormataTelefone(campoDe(QString::fromLatin1(telefone)));
        };
    for (const char* documento : {"cnpjcpf", "cpfresponsavel"})
        campo(QString::fromLatin1(documento))->_OnExit = [campoDe, documento](QObject*) {
            FormataCpfCnpj(campoDe(QString::fromLatin1(documento)), true);
        };

    auto* botoes = new QHBoxLayout;
    BtnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    BtnSuporte = new QPushButton(QStringLiteral("S&uporte"), this);
    BtnCancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
    botoes->addStretch();
    for (QPushButton* b : {BtnConfirmar, BtnSuporte, BtnCancelar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    const auto clique = [this](QPushButton* botao, const QString& funcao, std::function<void()> acao) {
        connectGuarded(botao, &QPushButton::clicked, this, QStringLiteral("Emitente"), funcao,
                       std::move(acao));
    };
    clique(BtnConfirmar, QStringLiteral("GravarEmitente"), [this] { UCEmitente::GravarEmitente(*this); });
    clique(BtnCancelar, QStringLiteral("FecharEmitente"), [this] { UCEmitente::FecharEmitente(*this); });
    clique(BtnSuporte, QStringLiteral("BtnSuporteClick"), [this] {
        LimpaControleAtivo();
        ChamaSuporte();
    });
    clique(btnPesquisaCidade, QStringLiteral("btnPesquisaCidadeClick"),
           [this] { UCCidade::Pesquisa(DBLCidade); });
    clique(btnPesquisaRegimeTributario, QStringLiteral("btnPesquisaRegimeTributarioClick"),
           [this] { UCRegime_Tributario::Pesquisa(DBLRegimeTributario); });
    EnterTabC1 = new TEnterTabC(this);
    EnterTabC1->setEnterAsTab(true);
    // The window system's close is the same as "C&ancelar": nothing half-typed stays pending.
    setCloseRequest(CloseRequest::Ignore);
    setEscapeKey(EscapeKey::Ignore);
}

TDBEditC* TFEmitente::campo(const QString& nome) const
{
    return findChild<TDBEditC*>(nome);
}

void TFEmitente::LimpaControleAtivo()
{
    ::LimpaControleAtivo(this);
}

void TFEmitente::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    UCCidade::Lista(DBLCidade);
    UCRegime_Tributario::Lista(DBLRegimeTributario);
    HabilitaDicas(this);
}
