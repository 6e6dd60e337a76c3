/*
 * Builds the company window on TabEmitente's data source. The kCampos table drives a grid of
 * edits, two to a row. The city and tax-regime lookups, each with its own "..." search button, are
 * placed right after the CEP and Site edits. Confirmar, Suporte, Cancelar and both search buttons
 * run through connectGuarded and call UCEmitente, UCCidade or UCRegime_Tributario. The phone and
 * document fields reformat their value when the user leaves them. The lookups are refilled each
 * time the window is shown, and closing the window from its title bar acts as Cancelar.
 */
#include "modules/emitente/TFEmitente.h"

#include "base/GuardedRunner.h"
#include "base/cFuncoesUteis.h"
#include "controls/Eventos.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TEnterTabC.h"
#include "database/TDMConexao.h"
#include "forms/AjudaFormulario.h"
#include "forms/SuporteRemoto.h"
#include "forms/cadastro/CamposCadastro.h"
#include "modules/cidade/UCCidade.h"
#include "modules/emitente/UCEmitente.h"
#include "modules/regimetributario/UCRegime_Tributario.h"
#include "platform/data/DataSource.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// One row of kCampos. campo() finds an edit by its object name, using the column name, so the exit
// handlers in the constructor rely on each edit being findable under that name.
struct CampoEmitente
{
    // Read as UTF-8 so accented captions survive.
    const char* rotulo;
    // Read as Latin-1. It names both the table column and the edit looked up by campo().
    const char* coluna;
    // Passed to set_01Obrigatorio.
    bool obrigatorio;
    // Passed to set_03SomenteNumeros.
    bool digitos;
    bool linhaInteira = false; // longer than the other fields
};

// Room for a whole value of the window's fields, the longer ones taking a whole row.
constexpr int kCaracteresPorCampo = 41;

// The width a control needs to show `caracteres` digits, frame and margins included.
int larguraDeCaracteres(const QWidget& controle, int caracteres)
{
    const QFontMetrics fm(controle.font());
    const int moldura = 2 * controle.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &controle);
    const int seta = qobject_cast<const QComboBox*>(&controle)
                         ? controle.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &controle)
                         : 0;
    // For example, with a 7-pixel '0' and a 1-pixel frame, 41 characters give 287 + 2 + 0 + 12 =
    // 301 pixels for an edit. A combo box also adds the scroll-bar extent, which leaves room for
    // its arrow.
    return fm.horizontalAdvance(QString(caracteres, QLatin1Char('0'))) + moldura + seta + 12;
}

// In the order the window shows them; the two lookups come after "Cidade" and "Site".
const CampoEmitente kCampos[] = {
    {"Razão Social", "razaosocial", true, false, true},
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
    {"E-mail", "email", false, false, true},
    {"Site", "site", false, false, true},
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
    auto* painel = new QWidget(this);
    painel->setObjectName(QStringLiteral("PainelSuperior"));
    layout->addWidget(painel);
    // Two fields a row, each label, control and search button; a long one takes the whole row.
    CamposCadastro campos(painel, dados, 2);
    campos.layout()->setContentsMargins(0, 0, 0, 0);
    // Every field gets the same minimum width, so the columns of the two-per-row grid line up.
    const auto largura = [](QWidget* controle) {
        controle->setMinimumWidth(larguraDeCaracteres(*controle, kCaracteresPorCampo));
    };
    // Writes the new button through the reference, so btnPesquisaCidade or
    // btnPesquisaRegimeTributario is set before the clique calls below connect it. Both lookups
    // are required fields.
    const auto lookup = [&](const QString& texto, const QString& campo, QPushButton*& pesquisa,
                            const QString& nomeBotao) {
        auto* l = new TDBLookupComboBoxC(painel);
        pesquisa = new QPushButton(QStringLiteral("..."), painel);
        pesquisa->setObjectName(nomeBotao);
        pesquisa->setAutoDefault(false);
        // Only as wide as its "...", so that the window fits a 1024-pixel screen.
        pesquisa->setFixedWidth(pesquisa->fontMetrics().horizontalAdvance(pesquisa->text()) + 16);
        // The botao option places the search button beside the lookup.
        campos.adiciona(texto, campo, l, {.botao = pesquisa});
        largura(l);
        l->set_01Obrigatorio(true);
        return l;
    };
    // The order of kCampos is the order on screen. Each lookup is added right after the edit of
    // CEP or Site.
    for (const CampoEmitente& c : kCampos) {
        auto* edit = campos.adiciona(QString::fromUtf8(c.rotulo), QString::fromLatin1(c.coluna),
                                     new TDBEditC(painel), {.linhaInteira = c.linhaInteira});
        largura(edit);
        edit->set_01Obrigatorio(c.obrigatorio);
        edit->set_03SomenteNumeros(c.digitos);
        // coluna is a const char*. Wrapping it in QByteArray compares the text itself rather than
        // two pointer addresses.
        if (QByteArray(c.coluna) == "cep")
            DBLCidade = lookup(QStringLiteral("Cidade"), QStringLiteral("codcidade"), btnPesquisaCidade,
                               QStringLiteral("btnPesquisaCidade"));
        if (QByteArray(c.coluna) == "site")
            DBLRegimeTributario =
                lookup(QStringLiteral("Regime Tributário"), QStringLiteral("codregime"),
                       btnPesquisaRegimeTributario, QStringLiteral("btnPesquisaRegimeTributario"));
    }
    // A lambda with no captures converts to a plain function pointer. It fetches the field from
    // TabEmitente each time it is called rather than holding a Field reference.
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
        // With autoDefault off, Enter never presses one of these buttons. Together with the
        // Enter-as-Tab setting below, Enter moves between fields instead of confirming.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    // Each handler is registered with connectGuarded under the "Emitente" module and the function
    // name given here.
    const auto clique = [this](QPushButton* botao, const QString& funcao, std::function<void()> acao) {
        connectGuarded(botao, &QPushButton::clicked, this, QStringLiteral("Emitente"), funcao,
                       std::move(acao));
    };
    clique(BtnConfirmar, QStringLiteral("GravarEmitente"), [this] { UCEmitente::GravarEmitente(*this); });
    clique(BtnCancelar, QStringLiteral("FecharEmitente"), [this] { UCEmitente::FecharEmitente(*this); });
    clique(BtnSuporte, QStringLiteral("BtnSuporteClick"), [this] {
        // Runs first so that the value being typed is handed over before the support window opens.
        LimpaControleAtivo();
        ChamaSuporte();
    });
    clique(btnPesquisaCidade, QStringLiteral("btnPesquisaCidadeClick"),
           [this] { UCCidade::Pesquisa(DBLCidade); });
    clique(btnPesquisaRegimeTributario, QStringLiteral("btnPesquisaRegimeTributarioClick"),
           [this] { UCRegime_Tributario::Pesquisa(DBLRegimeTributario); });
    EnterTabC1 = new TEnterTabC(this);
    EnterTabC1->setEnterAsTab(true);
    // Escape does not close the window. The user leaves through Confirmar, Cancelar or the title
    // bar, and the title bar is turned into Cancelar.
    setEscapeKey(EscapeKey::Ignore);
}

TDBEditC* TFEmitente::campo(const QString& nome) const
{
    // findChild searches recursively, so edits nested in the panel are found. It returns null when
    // no child has that name.
    return findChild<TDBEditC*>(nome);
}

void TFEmitente::LimpaControleAtivo()
{
    ::LimpaControleAtivo(this);
}

void TFEmitente::closeEvent(QCloseEvent* event)
{
    // The title bar's close and Alt+F4 are "C&ancelar": the change is dropped and the user told.
    event->ignore();
    // Only a visible window is routed to Cancelar. A close that arrives after the dialog has been
    // hidden does nothing more.
    if (isVisible())
        BtnCancelar->click();
}

void TFEmitente::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    // Refilling the lookups on every show picks up cities and regimes saved since the window was
    // built. This runs after the base showEvent.
    UCCidade::Lista(DBLCidade);
    UCRegime_Tributario::Lista(DBLRegimeTributario);
    HabilitaDicas(this);
}
