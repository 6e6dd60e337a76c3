/*
 * A dialog that exercises data-aware controls over two temporary tables. The constructor first
 * creates and fills the tables, then opens a city lookup query and a product query that keeps
 * edits in a cache, wraps both in DataSources and only then builds the form, because every control
 * binds to those sources. The grid and the edit controls share m_dsProdutos, so they follow the
 * same current row. Novo, Gravar and Cancelar act on the product query's edit state and cache.
 * Filtrar and LimparFiltro reopen that query with or without a condition built by the filter edit.
 * Every handler runs inside guarded.
 */
#include "DemoControles.h"

#include "base/cFuncoesUteis.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "controls/TEnterTabC.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// This statement is shared by the constructor and abreProdutos. A filter wraps it as a subquery
// instead of editing it.
const QString kProdutos = QStringLiteral("select * from demo_produto order by codproduto");

// Button and key handlers: an error is logged and shown, never let through the event loop.
template <typename F> void guarded(const QString& funcao, F&& work)
{
    try {
        work();
    } catch (const ValorDigitadoIncorreto& e) {
        ExibeAlerta(QString::fromUtf8(e.what()), TAPressioneESC);
    } catch (const std::exception& e) {
        GravaLogErro(QStringLiteral("DemoControles"), QStringLiteral("demo_produto"), true,
                     QString::fromUtf8(e.what()), funcao);
    }
}
// The pictures of the marker column: a ticked and an empty box.
QPixmap marcador(bool marcado)
{
    // A 14 by 14 transparent pixmap. The box is drawn at a 0.5 offset so the 1-pixel pen lands on
    // whole pixels, and a ticked box adds a green check mark.
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawRect(QRectF(0.5, 0.5, 13, 13));
    if (marcado) {
        painter.setPen(QPen(QColor(0, 128, 0), 2));
        painter.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(6, 10), QPointF(11, 3)}));
    }
    return p;
}
} // namespace

DemoControles::DemoControles(Connection& connection, QWidget* parent)
    : QDialog(parent), m_connection(connection)
{
    setWindowTitle(QStringLiteral("Demonstração dos Controles"));
    setObjectName(QStringLiteral("DemoControles"));
    // The tables must exist and be filled before either query opens.
    criaTabelas();
    m_cidades = std::make_unique<Query>(connection);
    m_cidades->setSql(QStringLiteral(
        "select codcidade, nomecidade || ' - ' || uf as nome from demo_cidade order by nomecidade, uf"));
    m_cidades->open();
    m_produtos = std::make_unique<Query>(connection);
    m_produtos->setSql(kProdutos);
    // Edits stay in the query's cache until Gravar calls applyUpdates, and Cancelar can drop them
    // with cancelUpdates.
    m_produtos->setCachedUpdates(true);
    m_produtos->setDefaultValues(true);
    const QList<std::pair<QString, QString>> titulos = {
        {QStringLiteral("codproduto"), QStringLiteral("Código")},
        {QStringLiteral("descricao"), QStringLiteral("Descrição")},
        {QStringLiteral("preco"), QStringLiteral("Preço")},
        {QStringLiteral("cnpjcpf"), QStringLiteral("CNPJ/CPF")},
        {QStringLiteral("telefone"), QStringLiteral("Telefone")},
        {QStringLiteral("unidade"), QStringLiteral("Unidade")},
        {QStringLiteral("codcidade"), QStringLiteral("Cidade")},
        {QStringLiteral("ativo"), QStringLiteral("Ativo")},
        {QStringLiteral("observacao"), QStringLiteral("Observação")},
    };
    // Labels, visibility and read-only flags are set before open, so the fields already carry them
    // when the controls bind.
    for (const auto& [campo, titulo] : titulos)
        m_produtos->setDisplayLabel(campo, titulo);
    m_produtos->setFieldVisible(QStringLiteral("observacao"), false);
    m_produtos->setFieldReadOnly(QStringLiteral("codproduto"), true);
    m_produtos->open();
    // The DataSources are children of the dialog, while the queries they point to are owned
    // through unique_ptr.
    m_dsProdutos = new DataSource(m_produtos.get(), this);
    m_dsCidades = new DataSource(m_cidades.get(), this);
    montaTela();
}

DemoControles::~DemoControles() = default;

void DemoControles::criaTabelas()
{
    // The tables are temporary, so they live only in this connection's session. Truncating with
    // restart identity makes every opening start from the same rows: 5 cities with codes 1 to 5,
    // and 30 products. For example, i = 3 gives 'Produto 03', price 4.5, unidade 'UN' (index 1 +
    // 0), codcidade 4 and ativo false, since 3 % 3 = 0.
    m_connection.exec(QStringLiteral(
        "create temp table if not exists demo_cidade (codcidade serial primary key, nomecidade varchar(41),"
        " uf char(2));"
        "create temp table if not exists demo_produto (codproduto serial primary key,"
        " descricao varchar(41) not null, preco numeric(12,2), cnpjcpf varchar(18), telefone varchar(14),"
        " unidade varchar(3), codcidade integer, observacao text, ativo boolean not null default true);"
        "truncate demo_cidade, demo_produto restart identity;"
        "insert into demo_cidade (nomecidade, uf) values ('Cuiabá', 'MT'), ('Sinop', 'MT'),"
        " ('Alta Floresta D''Oeste', 'RO'), ('Bom Jesus', 'PI'), ('Bom Jesus', 'RS');"
        "insert into demo_produto (descricao, preco, unidade, codcidade, ativo)"
        " select 'Produto ' || to_char(i, 'FM00'), i * 1.5, (array['UN','KG','CX'])[1 + i % 3], 1 + i % 5,"
        " i % 3 <> 0 from generate_series(1, 30) i"));
}

void DemoControles::montaTela()
{
    auto* layout = new QVBoxLayout(this);
    grade = new TDBGridC(this);
    grade->setObjectName(QStringLiteral("grade"));
    grade->setDataSource(m_dsProdutos);
    grade->set_01OrdenaPorTitulo(true);
    grade->set_10UsaCampoMarcador(true);
    // The marker column shows the ativo field through the two pictures instead of as text.
    grade->set_11CampoMarcador(QStringLiteral("ativo"));
    grade->set_12ImgTrue(marcador(true));
    grade->set_13ImgFalse(marcador(false));
    layout->addWidget(grade, 1);

    auto* campos = new QGridLayout;
    int linha = 0;
    // Puts the label in column 0 and the control in column 1 of the current row, then moves to the
    // next row. setBuddy lets the label's shortcut focus the control.
    const auto adiciona = [&](QLabel* rotulo, QWidget* controle) {
        rotulo->setBuddy(controle);
        campos->addWidget(rotulo, linha, 0);
        campos->addWidget(controle, linha++, 1);
    };
    // Generic over any control with setDataSource and setDataField. The object name is set to the
    // field name, so each control can be found by its field.
    const auto liga = [this](auto* controle, const QString& campo) {
        controle->setDataSource(m_dsProdutos);
        controle->setDataField(campo);
        controle->setObjectName(campo);
    };

    lbDescricao = new QLabel(QStringLiteral("Descrição"), this);
    edtDescricao = new TDBEditC(this);
    liga(edtDescricao, QStringLiteral("descricao"));
    edtDescricao->set_02Titulo(lbDescricao);
    // The description is required and checked for duplicates.
    edtDescricao->set_01Obrigatorio(true);
    edtDescricao->set_04VerificaDuplicado(true);
    adiciona(lbDescricao, edtDescricao);

    edtPreco = new TDBEditC(this);
    liga(edtPreco, QStringLiteral("preco"));
    edtPreco->set_03SomenteNumeros(true);
    auto* lbPreco = new QLabel(QStringLiteral("Preço"), this);
    edtPreco->set_02Titulo(lbPreco);
    adiciona(lbPreco, edtPreco);

    edtCnpjCpf = new TDBEditC(this);
    liga(edtCnpjCpf, QStringLiteral("cnpjcpf"));
    // When the user leaves the edit, the stored field value is reformatted. The call acts on the
    // query's field, not on the widget text.
    edtCnpjCpf->_OnExit = [this](QObject*) {
        FormataCpfCnpj(m_produtos->fieldByName(QStringLiteral("cnpjcpf")), true);
    };
    adiciona(new QLabel(QStringLiteral("CNPJ/CPF"), this), edtCnpjCpf);

    edtTelefone = new TDBEditC(this);
    liga(edtTelefone, QStringLiteral("telefone"));
    edtTelefone->_OnExit = [this](QObject*) {
        FormataTelefone(m_produtos->fieldByName(QStringLiteral("telefone")));
    };
    adiciona(new QLabel(QStringLiteral("Telefone"), this), edtTelefone);

    cbUnidade = new TDBComboBoxC(this);
    cbUnidade->addItems({QStringLiteral("UN"), QStringLiteral("KG"), QStringLiteral("CX")});
    liga(cbUnidade, QStringLiteral("unidade"));
    adiciona(new QLabel(QStringLiteral("Unidade"), this), cbUnidade);

    dblCidade = new TDBLookupComboBoxC(this);
    dblCidade->setListSource(m_dsCidades);
    dblCidade->setKeyField(QStringLiteral("codcidade"));
    dblCidade->setListField(QStringLiteral("nome"));
    // The control stores the key codcidade taken from m_dsCidades into the product's codcidade and
    // shows the joined nome.
    liga(dblCidade, QStringLiteral("codcidade"));
    adiciona(new QLabel(QStringLiteral("Cidade"), this), dblCidade);

    dbmObservacao = new TDBMemoC(this);
    liga(dbmObservacao, QStringLiteral("observacao"));
    dbmObservacao->setMaximumHeight(60);
    adiciona(new QLabel(QStringLiteral("Observação"), this), dbmObservacao);
    layout->addLayout(campos);

    auto* filtro = new QHBoxLayout;
    cbCampoFiltro = new QComboBox(this);
    // The item data holds the column name that Filtrar passes as Campo, while the text is only
    // what the user sees.
    cbCampoFiltro->addItem(QStringLiteral("Descrição"), QStringLiteral("descricao"));
    cbCampoFiltro->addItem(QStringLiteral("Código"), QStringLiteral("codproduto"));
    cbCampoFiltro->addItem(QStringLiteral("Preço"), QStringLiteral("preco"));
    cbFiltro = new QComboBox(this);
    cbFiltro->addItems({QStringLiteral("Contém"), QStringLiteral("Igual"), QStringLiteral("Diferente"),
                        QStringLiteral("Maior"), QStringLiteral("Menor"), QStringLiteral("Maior ou Igual"),
                        QStringLiteral("Menor ou Igual")});
    edtFiltro = new TEditFiltroC(this);
    auto* btnFiltrar = new QPushButton(QStringLiteral("Filtrar"), this);
    auto* btnLimparFiltro = new QPushButton(QStringLiteral("Limpar"), this);
    for (QWidget* w : {static_cast<QWidget*>(cbCampoFiltro), static_cast<QWidget*>(cbFiltro),
                       static_cast<QWidget*>(edtFiltro), static_cast<QWidget*>(btnFiltrar),
                       static_cast<QWidget*>(btnLimparFiltro)})
        filtro->addWidget(w);
    layout->addLayout(filtro);
    lbFiltro = new QLabel(this);
    layout->addWidget(lbFiltro);
    // The index depends on the order of the items above: 1 (Código) is an integer, 2 (Preço) is a
    // float and 0 (Descrição) has no type. Clearing drops a value typed for the previous field.
    connect(cbCampoFiltro, &QComboBox::currentIndexChanged, this, [this](int i) {
        edtFiltro->TipoValor = i == 1 ? TInteiro : i == 2 ? TFloat : TNenhum;
        edtFiltro->clear();
    });
    connect(btnFiltrar, &QPushButton::clicked, this, &DemoControles::Filtrar);
    connect(btnLimparFiltro, &QPushButton::clicked, this, &DemoControles::LimparFiltro);

    auto* botoes = new QHBoxLayout;
    const QList<std::pair<QString, void (DemoControles::*)()>> acoes = {
        {QStringLiteral("Novo"), &DemoControles::Novo},
        {QStringLiteral("Gravar"), &DemoControles::Gravar},
        {QStringLiteral("Cancelar"), &DemoControles::Cancelar},
    };
    for (const auto& [texto, acao] : acoes) {
        auto* b = new QPushButton(texto, this);
        // Turning off auto-default keeps Enter, which the TEnterTabC below uses to move focus,
        // from pressing a focused button.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
    }
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setAutoDefault(false);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    botoes->addStretch();
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    enterTab = new TEnterTabC(this);
    enterTab->setEnterAsTab(true);
    resize(760, 640);
}

void DemoControles::Novo()
{
    guarded(QStringLiteral("Novo"), [this] {
        m_produtos->append();
        edtDescricao->setFocus();
    });
}

void DemoControles::Gravar()
{
    guarded(QStringLiteral("Gravar"), [this] {
        // post moves the current row's edit into the cache, and applyUpdates then writes the cache
        // to the database. Reversing the order would leave the row being edited unwritten.
        m_produtos->post();
        m_produtos->applyUpdates();
    });
}

void DemoControles::Cancelar()
{
    guarded(QStringLiteral("Cancelar"), [this] {
        // Drops the current row's edit first, then every cached change not yet applied.
        m_produtos->cancel();
        m_produtos->cancelUpdates();
    });
}

void DemoControles::Filtrar()
{
    guarded(QStringLiteral("Filtrar"), [this] {
        // Campo and Filtro must be set before FormulaWhare builds the condition from them.
        edtFiltro->Campo = cbCampoFiltro->currentData().toString();
        edtFiltro->Filtro = cbFiltro->currentText();
        abreProdutos(edtFiltro->FormulaWhare(QStringLiteral("valor")));
    });
}

void DemoControles::LimparFiltro()
{
    guarded(QStringLiteral("LimparFiltro"), [this] {
        edtFiltro->clear();
        // An empty condition reopens the plain statement and clears the label.
        abreProdutos({});
    });
}

void DemoControles::abreProdutos(const CondicaoFiltro& condicao)
{
    // The query is closed before its SQL and parameters change, then reopened.
    m_produtos->close();
    // The condition wraps the list's own statement, so its order and parameters stay.
    m_produtos->setSql(
        condicao.isEmpty()
            ? kProdutos
            : QStringLiteral("select * from (%1) pesquisa where %2").arg(kProdutos, condicao.sql));
    // Parameters are bound after setSql and before open, so the new statement receives them.
    for (auto it = condicao.parametros.cbegin(); it != condicao.parametros.cend(); ++it)
        m_produtos->setParam(it.key(), it.value());
    m_produtos->open();
    lbFiltro->setText(condicao.texto);
}
