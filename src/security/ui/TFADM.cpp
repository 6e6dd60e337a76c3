/*
 * Builds the administrator window: a combo box over its own employee query through a
 * QueryTableModel, a masked password field, Confirmar and Cancelar, and a digit keypad panel.
 * pergunta makes one window, filters the query to administrators, reads it before exec and returns
 * the RespostaADM that confirma fills or reject clears. InstalaJanelaADM hands pergunta to the
 * administrator release as its password window.
 */
#include "security/ui/TFADM.h"

#include "database/ModulosDados.h"
#include "platform/data/Query.h"
#include "platform/data/QueryTableModel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kLarguraTeclado = 220;
}

TFADM::TFADM(QWidget* parent)
    : ModalDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), Label1(new QLabel),
      DBLookupComboBox1(new QComboBox), Edit2(new QLineEdit),
      BitBtn1(new QPushButton(QStringLiteral("Confirmar"))),
      BitBtn2(new QPushButton(QStringLiteral("Cancelar")))
{
    setObjectName(QStringLiteral("FADM"));
    // The window owns the query; the model gets a plain pointer to it, which the destructor
    // withdraws.
    m_listaUsuariosAdm = std::make_unique<Query>(DMConexao().DBPostgres());
    m_listaUsuariosAdm->setObjectName(QStringLiteral("QListaUsuariosAdm"));
    m_listaUsuariosAdm->setSql(
        QStringLiteral("select codfuncionario, nome, administrador from funcionario order by NOME"));
    m_listaUsuariosAdm->setCachedUpdates(true);
    m_listaUsuariosAdm->setIndexFieldNames(QStringLiteral("nome")); // as Portuguese, not as the server
    m_modelo = new QueryTableModel(m_listaUsuariosAdm.get(), this);

    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("Administrador"));
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setModel(m_modelo);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    pnTeclado = criaTeclado();

    auto* conteudo = new QVBoxLayout;
    conteudo->addWidget(Label1);
    conteudo->addWidget(DBLookupComboBox1);
    conteudo->addWidget(new QLabel(QStringLiteral("Senha")));
    conteudo->addWidget(Edit2);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BitBtn1);
    botoes->addWidget(BitBtn2);
    conteudo->addLayout(botoes);
    conteudo->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(conteudo, 1);
    layout->addWidget(pnTeclado);
    // 360 for the fields plus the keypad's fixed 220, so the window opens at 580 by 230.
    resize(360 + kLarguraTeclado, 230);
    setEnterMovesFocus(true);
    setKeyboardPanel(KeyboardPanel::Beside);

    connect(BitBtn1, &QPushButton::clicked, this, &TFADM::confirma);
    connect(BitBtn2, &QPushButton::clicked, this, &TFADM::reject);
}

TFADM::~TFADM()
{
    // Members are destroyed before the QObject base deletes its children, so the query is gone
    // while the child model still lives; detaching first keeps the model from pointing at it.
    m_modelo->setQuery(nullptr); // the list goes before the model
}

QWidget* TFADM::criaTeclado()
{
    auto* painel = new QWidget;
    painel->setObjectName(QStringLiteral("pnTeclado"));
    painel->setFixedWidth(kLarguraTeclado);
    auto* grade = new QGridLayout(painel);
    const QString teclas = QStringLiteral("1234567890");
    for (int i = 0; i < teclas.size(); ++i) {
        auto* tecla = new QPushButton(teclas.mid(i, 1));
        // Keys take no focus, so the password field keeps the cursor that insert writes at.
        tecla->setFocusPolicy(Qt::NoFocus);
        connect(tecla, &QPushButton::clicked, this, [this, t = teclas.mid(i, 1)] { Edit2->insert(t); });
        // Ten keys in three columns by i / 3 and i % 3: 1 to 9 fill rows 0 to 2, and 0 (i = 9)
        // lands at row 3, column 0, beside Limpar in columns 1 and 2.
        grade->addWidget(tecla, i / 3, i % 3);
    }
    auto* limpa = new QPushButton(QStringLiteral("Limpar"));
    limpa->setFocusPolicy(Qt::NoFocus);
    connect(limpa, &QPushButton::clicked, Edit2, &QLineEdit::clear);
    grade->addWidget(limpa, 3, 1, 1, 2);
    return painel;
}

void TFADM::abreLista()
{
    m_listaUsuariosAdm->close();
    m_listaUsuariosAdm->open();
    m_listaUsuariosAdm->first();
    // columnOf gives -1 for a missing column; qMax then shows column 0.
    DBLookupComboBox1->setModelColumn(qMax(0, m_modelo->columnOf(QStringLiteral("nome"))));
    DBLookupComboBox1->setCurrentIndex(-1);
}

void TFADM::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    DBLookupComboBox1->setCurrentIndex(-1);
    DBLookupComboBox1->setFocus();
}

int TFADM::codigoSelecionado() const
{
    const int linha = DBLookupComboBox1->currentIndex();
    const int coluna = m_modelo->columnOf(QStringLiteral("codfuncionario"));
    // No one chosen (-1), or no codfuncionario column, gives 0.
    if (linha < 0 || coluna < 0)
        return 0;
    return m_modelo->index(linha, coluna).data(Qt::EditRole).toInt();
}

void TFADM::confirma()
{
    // Confirmed even with no one chosen; code 0 is then passed on to the password check.
    m_resposta = {true, codigoSelecionado(), Edit2->text()};
    done(mrOk);
}

void TFADM::reject()
{
    // A cancel answers unconfirmed, code 0 and an empty password.
    m_resposta = {};
    ModalDialog::reject();
}

RespostaADM TFADM::pergunta()
{
    TFADM janela;
    // The SQL still reads every employee; the filter on the query leaves only administrators in
    // the list.
    janela.QListaUsuariosAdm().setFilter(QStringLiteral("Administrador=true"));
    janela.QListaUsuariosAdm().setFiltered(true);
    janela.Label1->setText(QStringLiteral("Administrador"));
    // Read before showing: a database error then reaches the caller, not the show event.
    janela.abreLista();
    janela.exec();
    return janela.resposta();
}

void InstalaJanelaADM()
{
    RegistraJanelaADM(&TFADM::pergunta);
}
