/*
 * Edit form for a report filter, bound to TabFiltro: the field, a comparison and a default value.
 * A QStackedWidget holds three pages, for numbers, texts and dates, each with its own comparison
 * combo bound to "filtro" and its own value editor. The page shown follows tipocampo, taken from
 * the record on show or from the field picked in the lookup. The value editors are not bound:
 * ValorPadrao reads the one on the visible page, and confirma hands it to
 * UCRelatorio::FiltroGravar.
 */
#include "reports/TFCadastroFiltro.h"

#include "base/uFuncoesUteis.h"
#include "controls/CharacterFilter.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QStackedWidget>

namespace {
// Used both to show a date and to write it into the stored default value, so both use the same
// text.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");
// The date edit's lowest date stands for "no date".
const QDate kSemData(1900, 1, 1);
} // namespace

TFCadastroFiltro::TFCadastroFiltro(QWidget* parent) : TFCadastroBasicoPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroFiltro"));
    setWindowTitle(QStringLiteral("Cadastro Filtro"));
    TDMRelatorio& dm = DMRelatorio();
    DSTabela->setQuery(&dm.TabFiltro());
    CamposCadastro campos(PainelSuperior, DSTabela);
    dblCampo = new TDBLookupComboBoxC(PainelSuperior);
    dblCampo->setKeyField(QStringLiteral("campo"));
    dblCampo->setListField(QStringLiteral("caption"));
    dblCampo->setListSource(dm.DSListaCamposFiltro());
    campos.adiciona(QStringLiteral("Campo"), QStringLiteral("campo"), dblCampo);
    dblCampo->set_01Obrigatorio(true);

    // Created without a parent; pagina moves each one onto its page.
    edtValorNumero = new QLineEdit;
    edtValorTexto = new QLineEdit;
    edtValorData = new QDateEdit;
    edtValorData->setDisplayFormat(kFormatoData);
    edtValorData->setCalendarPopup(true);
    edtValorData->setMinimumDate(kSemData);
    // With kSemData as the minimum, the special text makes that date show as blank.
    edtValorData->setSpecialValueText(QStringLiteral(" "));
    PcFiltro = new QStackedWidget(PainelSuperior);
    PcFiltro->setObjectName(QStringLiteral("PcFiltro"));
    TabNumero =
        pagina("TabNumero", cbFiltroNumero,
               {QStringLiteral("Maior ou Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Maior"),
                QStringLiteral("Menor"), QStringLiteral("Igual"), QStringLiteral("Diferente")},
               edtValorNumero);
    TabTexto = pagina("TabTexto", cbFiltroTexto,
                      {QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Contém"),
                       QStringLiteral("Não Contém")},
                      edtValorTexto);
    TabData = pagina("TabData", cbFiltroData,
                     {QStringLiteral("Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Menor"),
                      QStringLiteral("Maior"), QStringLiteral("Maior ou Igual")},
                     edtValorData);
    edtValorNumero->setObjectName(QStringLiteral("edtValorNumero"));
    edtValorTexto->setObjectName(QStringLiteral("edtValorTexto"));
    edtValorData->setObjectName(QStringLiteral("edtValorData"));
    // The stack takes its own row below the fields, spanning all columns.
    campos.layout()->addWidget(PcFiltro, campos.layout()->rowCount(), 0, 1, -1);
    // Picking another field switches the page to that field's type.
    dblCampo->_OnChange = [this](QObject*) { dblCampoChange(); };
    Acoes = {.confirmar = [this] { confirma(); }, .cancelar = UCRelatorio::FiltroCancelar};
}

// Builds one page and returns its comparison combo through `filtro`, with a row for the combo and
// a row for the unbound "Valor Padrão" editor.
QWidget* TFCadastroFiltro::pagina(const char* nome, TDBComboBoxC*& filtro, const QStringList& comparacoes,
                                  QWidget* valor)
{
    auto* p = new QWidget(PcFiltro);
    p->setObjectName(QString::fromLatin1(nome));
    CamposCadastro campos(p, DSTabela);
    filtro = new TDBComboBoxC(p);
    filtro->setEditable(false);
    filtro->addItems(comparacoes);
    campos.adiciona(QStringLiteral("Filtro"), QStringLiteral("filtro"), filtro);
    // The combo's name comes from the page's name: "TabNumero".mid(3) is "Numero", giving
    // "cbFiltroNumero".
    filtro->setObjectName(QStringLiteral("cbFiltro") + QString::fromLatin1(nome).mid(3));
    valor->setParent(p);
    campos.layout()->addWidget(new QLabel(QStringLiteral("Valor Padrão"), p), 1, 0);
    campos.layout()->addWidget(valor, 1, 1);
    PcFiltro->addWidget(p);
    return p;
}

void TFCadastroFiltro::showEvent(QShowEvent* event)
{
    TFCadastroBasicoPadrao::showEvent(event);
    guarded(QStringLiteral("FormShow"), [this] {
        const Query& filtro = DMRelatorio().TabFiltro();
        // A new record opens on the text page. The other branch shows the page and default value
        // stored with the record.
        if (filtro.state() == Query::State::Insert) {
            PcFiltro->setCurrentWidget(TabTexto);
            return;
        }
        mostraPagina(filtro.fieldByName(QStringLiteral("tipocampo")).asString(),
                     filtro.fieldByName(QStringLiteral("valorpadrao")).asString());
    });
}

void TFCadastroFiltro::mostraPagina(const QString& tipocampo, const QString& valor)
{
    // Only these type names switch the page; any other leaves the page and its editors as they
    // were.
    if (tipocampo == QLatin1String("TStringField")) {
        PcFiltro->setCurrentWidget(TabTexto);
        edtValorTexto->setText(valor);
    } else if (tipocampo == QLatin1String("TIntegerField") || tipocampo == QLatin1String("TFloatField")) {
        PcFiltro->setCurrentWidget(TabNumero);
        // Whole numbers take digits only; decimals a comma too.
        delete edtValorNumero->validator();
        edtValorNumero->setValidator(new CharacterFilter(
            tipocampo == QLatin1String("TFloatField") ? QStringLiteral(",") : QString(), edtValorNumero));
        edtValorNumero->setText(valor);
    } else if (tipocampo == QLatin1String("TDateField")) {
        PcFiltro->setCurrentWidget(TabData);
        const QDate data = QDate::fromString(valor, kFormatoData);
        // An empty or unreadable stored value shows as kSemData, which is blank.
        edtValorData->setDate(data.isValid() ? data : kSemData);
    }
}

void TFCadastroFiltro::dblCampoChange()
{
    guarded(QStringLiteral("dblCampoChange"), [this] {
        Query& escolhas = DMRelatorio().QListaCamposFiltro();
        // A newly picked field starts with no default value: empty text or number, or the blank
        // date. A key not in the list changes nothing.
        if (escolhas.locate(QStringLiteral("campo"), dblCampo->keyValue()))
            mostraPagina(escolhas.fieldByName(QStringLiteral("tipocampo")).asString(), QString());
    });
}

TDBComboBoxC* TFCadastroFiltro::filtroVisivel() const
{
    // Any page other than the number or date page counts as the text page.
    if (PcFiltro->currentWidget() == TabNumero)
        return cbFiltroNumero;
    return PcFiltro->currentWidget() == TabData ? cbFiltroData : cbFiltroTexto;
}

QString TFCadastroFiltro::ValorPadrao() const
{
    if (PcFiltro->currentWidget() == TabNumero)
        return edtValorNumero->text();
    if (PcFiltro->currentWidget() == TabData)
        return edtValorData->date() == kSemData ? QString() : edtValorData->date().toString(kFormatoData);
    return edtValorTexto->text();
}

void TFCadastroFiltro::confirma()
{
    // Only the combo on the visible page is checked; the combos on the hidden pages are ignored.
    if (filtroVisivel()->currentText().isEmpty()) {
        ExibeAlerta(QStringLiteral("Selecione o Filtro Para Continuar!"), TAPressioneESC);
        return;
    }
    UCRelatorio::FiltroGravar(ValorPadrao());
}
