/*
 * Builds the history dialog and reads its query. On show the period becomes the month of today and
 * both radio pairs go back to their first items with signals blocked, so exactly one
 * FiltrarHistoricoRegistro call reads the entries. The date button and each change of a radio
 * choice read them again. Typing in edtFiltro only narrows the rows already read, matching the
 * grid's visible columns. Choosing all users first asks for an administrator's release and falls
 * back to "Logado" when it is not given. ChamaHistorico checks the module's permission before
 * exec, and ConfiguraHistorico sets the query's column titles, widths and hidden fields.
 */
#include "forms/TFHistoricoPadrao.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"
#include "forms/FiltroLista.h"
#include "forms/TFVisualizaHistoricoRegistro.h"
#include "platform/data/DataSource.h"
#include "security/FiltroHistorico.h"
#include "security/PermissaoFuncionario.h"
#include "security/uADM.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
const QString kUnidade = QStringLiteral("TFHistoricoPadrao");

// A group box holding two radio buttons, the first one checked.
std::pair<QRadioButton*, QRadioButton*> grupoDeDois(QWidget* pai, QLayout* onde, const QString& titulo,
                                                    const QString& primeiro, const QString& segundo)
{
    auto* grupo = new QGroupBox(titulo, pai);
    auto* layout = new QHBoxLayout(grupo);
    // Both buttons share the group box as parent, and Qt radio buttons are exclusive per parent,
    // so each pair is its own choice and the user and record pairs never uncheck each other.
    auto* a = new QRadioButton(primeiro, grupo);
    auto* b = new QRadioButton(segundo, grupo);
    a->setChecked(true);
    layout->addWidget(a);
    layout->addWidget(b);
    onde->addWidget(grupo);
    return {a, b};
}
} // namespace

TFHistoricoPadrao::TFHistoricoPadrao(QWidget* parent) : ModalDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Histórico"));
    resize(597, 448);
    auto* layout = new QVBoxLayout(this);
    Paginas = new QTabWidget(this);
    auto* registros = new QWidget(Paginas);
    Paginas->addTab(registros, QStringLiteral("Registros"));
    layout->addWidget(Paginas);
    auto* pagina = new QVBoxLayout(registros);

    dsHistoricoRegistro = new DataSource(this);
    dsHistoricoRegistro->setObjectName(QStringLiteral("dsHistoricoRegistro"));
    dsHistoricoRegistro->setAutoEdit(false);
    DGLista = new TDBGridC(registros);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->setDataSource(dsHistoricoRegistro);
    DGLista->set_01OrdenaPorTitulo(true);
    // Clicking a title sorts the list; the date-time column is paired with kCampoOrdemDataHora, a
    // field ConfiguraHistorico hides.
    DGLista->setSortField(QString::fromLatin1(kCampoDataHora), QString::fromLatin1(kCampoOrdemDataHora));
    pagina->addWidget(DGLista, 1);

    auto* pesquisa = new QGroupBox(QStringLiteral(" Pesquisa "), registros);
    auto* pesquisaLayout = new QHBoxLayout(pesquisa);
    edtFiltro = new QLineEdit(pesquisa);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    pesquisaLayout->addWidget(edtFiltro);
    pagina->addWidget(pesquisa);

    auto* filtros = new QHBoxLayout;
    auto* periodo = new QGroupBox(QStringLiteral(" Filtro Período "), registros);
    auto* periodoLayout = new QHBoxLayout(periodo);
    dtInicial = new QDateEdit(periodo);
    dtFinal = new QDateEdit(periodo);
    for (QDateEdit* d : {dtInicial, dtFinal})
        d->setCalendarPopup(true);
    btnFiltroData = new QPushButton(QStringLiteral("Filtrar"), periodo);
    // With auto-default off, Enter pressed in a date box does not run the filter through this
    // button.
    btnFiltroData->setAutoDefault(false);
    periodoLayout->addWidget(new QLabel(QStringLiteral("De:"), periodo));
    periodoLayout->addWidget(dtInicial);
    periodoLayout->addWidget(new QLabel(QStringLiteral("Até:"), periodo));
    periodoLayout->addWidget(dtFinal);
    periodoLayout->addWidget(btnFiltroData);
    filtros->addWidget(periodo);
    // std::tie unpacks the returned pair into the members; the user group sits left of the record
    // group in the filter row.
    std::tie(rbUsuarioLogado, rbUsuarioTodos) =
        grupoDeDois(registros, filtros, QStringLiteral(" Filtro Usuário "), QStringLiteral("Logado"),
                    QStringLiteral("Todos"));
    std::tie(rbRegistroSelecionado, rbRegistroTodos) =
        grupoDeDois(registros, filtros, QStringLiteral("Filtro Registro "), QStringLiteral("Selecionado"),
                    QStringLiteral("Todos"));
    pagina->addLayout(filtros);

    connect(btnFiltroData, &QPushButton::clicked, this, &TFHistoricoPadrao::FiltrarHistoricoRegistro);
    // A change of choice counts, once per change; a click on the item already chosen does not.
    connect(rbUsuarioTodos, &QRadioButton::toggled, this, &TFHistoricoPadrao::rgUsuarioClick);
    connect(rbRegistroTodos, &QRadioButton::toggled, this, &TFHistoricoPadrao::rgFiltroRegistroClick);
    // Clearing edtFiltro in FiltrarHistoricoRegistro emits this signal too, when the box held
    // text.
    connect(edtFiltro, &QLineEdit::textChanged, this, &TFHistoricoPadrao::edtFiltroChange);
    // The double click runs under the unit's guard, reported as DGListaDblClick.
    connectGuarded(DGLista, &QAbstractItemView::doubleClicked, this, kUnidade,
                   QStringLiteral("DGListaDblClick"), [this] { abreVisualizacao(); });
}

void TFHistoricoPadrao::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    runGuarded(kUnidade, QStringLiteral("FormShow"), [this] {
        // The period covers the month MesDe gives for today's date.
        const auto [inicio, fim] = MesDe(QDate::currentDate());
        dtInicial->setDate(inicio);
        dtFinal->setDate(fim);
        {
            // Back to the first items without asking or telling anything: one filter follows.
            const QSignalBlocker usuarios(rbUsuarioTodos);
            const QSignalBlocker registros(rbRegistroTodos);
            rbUsuarioLogado->setChecked(true);
            rbRegistroSelecionado->setChecked(true);
        }
        FiltrarHistoricoRegistro();
    });
}

void TFHistoricoPadrao::FiltrarHistoricoRegistro()
{
    runGuarded(QStringLiteral("FHistoricoPadrao"), QStringLiteral("FiltrarHistoricoRegistro"), [this] {
        // The typed words apply to the rows already read, so they are cleared before a new read;
        // if the box held text, the clear runs edtFiltroChange once with empty text.
        edtFiltro->clear();
        Query* historico = dsHistoricoRegistro->query();
        // With no query set there is nothing to read; the box has still been cleared.
        if (!historico)
            return;
        FiltroHistorico filtro;
        filtro.inicio = dtInicial->date();
        filtro.fim = dtFinal->date();
        filtro.modulo = modulo;
        filtro.codigoSelecionado = CodigoSelecionado;
        filtro.todosUsuarios = rbUsuarioTodos->isChecked();
        filtro.todosRegistros = rbRegistroTodos->isChecked();
        FiltraHistorico(*historico, filtro);
    });
}

void TFHistoricoPadrao::rgUsuarioClick()
{
    if (rbUsuarioTodos->isChecked()) {
        // Going back to "Logado" is no change of its own to react to.
        const auto voltaAoLogado = [this] {
            const QSignalBlocker semReacao(rbUsuarioTodos);
            rbUsuarioLogado->setChecked(true);
        };
        // liberado starts false, so unless the request runs and answers true the choice returns to
        // "Logado".
        bool liberado = false;
        runGuarded(kUnidade, QStringLiteral("rgUsuarioClick"),
                   [&] { liberado = SolicitarLiberacaoADM(QString(), QString()); });
        if (!liberado)
            voltaAoLogado();
    }
    // Reads in every case, also after a refusal, so the list matches the button that ends up
    // checked.
    FiltrarHistoricoRegistro();
}

void TFHistoricoPadrao::rgFiltroRegistroClick()
{
    runGuarded(kUnidade, QStringLiteral("rgFiltroRegistroClick"), [this] {
        // The message describes the choice just made: "Selecionado" checked means the switch went
        // back to the selected item.
        ExibeAlerta(rbRegistroSelecionado->isChecked()
                        ? QStringLiteral("Será Exibido o Histórico do Item Selecionado na Lista Principal!")
                        : QStringLiteral("Será Exibido o Histórico de todos os Itens deste Módulo!"),
                    TAPressioneESC);
        FiltrarHistoricoRegistro();
    });
}

void TFHistoricoPadrao::edtFiltroChange()
{
    Query* historico = dsHistoricoRegistro->query();
    if (!historico)
        return;
    QStringList visiveis;
    // Columns are walked in display order; columnAtOrder maps a position to a column, and negative
    // results are skipped, so the words are matched only against the fields the employee sees, in
    // the order shown.
    for (int ordem = 0; ordem < DGLista->columnCount(); ++ordem) {
        const int coluna = DGLista->columnAtOrder(ordem);
        if (coluna >= 0 && DGLista->isColumnVisible(coluna))
            visiveis << DGLista->columnField(coluna);
    }
    PesquisaFiltrarLista(*historico, visiveis, edtFiltro->text(), 1);
}

void TFHistoricoPadrao::abreVisualizacao()
{
    // An unset or empty query opens nothing, so a double click on an empty grid does nothing.
    if (!dsHistoricoRegistro->query() || dsHistoricoRegistro->query()->isEmpty())
        return;
    // The viewer is given this dialog's data source and runs modally on the stack; it is gone when
    // exec returns.
    TFVisualizaHistoricoRegistro janela(dsHistoricoRegistro, this);
    janela.exec();
}

bool ChamaHistorico(TFHistoricoPadrao& janela)
{
    // The check uses janela.modulo, so the caller must set it first; on refusal the window is not
    // shown and false is returned.
    if (!PermissaoFuncionario(janela.modulo, cpHistorico))
        return false;
    janela.exec();
    return true;
}

void ConfiguraHistorico(Query& historico, const QString& colunaRegistro, const QString& rotuloRegistro)
{
    // The internal keys and kCampoOrdemDataHora are hidden; the latter is only the field behind
    // the date-time column's sort.
    for (const char* oculto : {"codhistoricoregistro", "codfuncionario", "modulo", "tabelabanco",
                               "sequenciaregistro", "informacoes", kCampoOrdemDataHora})
        historico.setFieldVisible(QString::fromLatin1(oculto), false);
    const std::pair<QString, QString> titulos[] = {
        {QString::fromLatin1(kCampoDataHora), QStringLiteral("Data / Hora")},
        {QStringLiteral("fhnome"), QStringLiteral("Funcionário")},
        {QStringLiteral("codregistro"), QStringLiteral("Código")},
        {colunaRegistro, rotuloRegistro},
        {QStringLiteral("tipoalteracao"), QStringLiteral("Operação")},
    };
    // Only colunaRegistro's title comes from the caller; the other four titles are fixed.
    for (const auto& [campo, titulo] : titulos)
        historico.setDisplayLabel(campo, titulo);
    // Widths in characters.
    const std::pair<QString, int> larguras[] = {
        {QString::fromLatin1(kCampoDataHora), 18}, {QStringLiteral("fhnome"), 20},
        {QStringLiteral("codregistro"), 6},        {colunaRegistro, 35},
        {QStringLiteral("tipoalteracao"), 9},
    };
    for (const auto& [campo, largura] : larguras)
        historico.setDisplayWidth(campo, largura);
}
