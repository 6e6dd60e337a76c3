/*
 * Builds the pieces both list windows share: the list grid, bar buttons bound to function keys,
 * the Novo/Alterar/Excluir trio, and the opening of the list query. AtribuiTecla stores a button's
 * key as a dynamic property, and BotaoDaTecla finds a window's button by that property. Key
 * dispatch and the hint text therefore come from the same value. A button click runs its action
 * inside runGuarded, logged under the unit and the button's name.
 */
#include "forms/ListaComum.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/Eventos.h"
#include "controls/TDBGridC.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>

namespace {
// Name of the dynamic property holding a button's key code. AtribuiTecla writes it and
// BotaoDaTecla reads it.
const char* const kTeclaDoBotao = "teclaDoBotao";
} // namespace

TDBGridC* CriaGradeLista(QWidget* pai)
{
    auto* grade = new TDBGridC(pai);
    grade->setObjectName(QStringLiteral("DGLista"));
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setTabKeyNavigation(true);
    grade->set_01OrdenaPorTitulo(true);
    grade->set_10UsaCampoMarcador(false);
    return grade;
}

QPushButton* CriaBotaoLista(QWidget* pai, QBoxLayout* barra, const QString& nome, const QString& legenda,
                            int tecla, const QString& unidade, std::function<void()> clique)
{
    auto* botao = new QPushButton(legenda, pai);
    botao->setObjectName(nome);
    AtribuiTecla(botao, tecla);
    botao->setAutoDefault(false);
    botao->setFocusPolicy(Qt::NoFocus); // a click leaves the focus where the user was typing
    barra->addWidget(botao);
    // The lambda copies unidade, nome and clique, so it does not depend on the caller's variables.
    // The log name is the button name plus Click, e.g. BtnNovoClick.
    QObject::connect(botao, &QPushButton::clicked, botao, [unidade, nome, clique = std::move(clique)] {
        runGuarded(unidade, nome + QStringLiteral("Click"), clique);
    });
    return botao;
}

void ExecutaAcaoModulo(const AcoesModulo& acoes, AcoesModulo::Acao AcoesModulo::*acao, TDBGridC* grade)
{
    ::LimpaControleAtivo(grade->window());
    // A module action that tests false is skipped, so a module may leave any of them out.
    if (const AcoesModulo::Acao& executa = acoes.*acao)
        executa(grade->dataSource());
}

BotoesCadastro CriaBotoesCadastro(QWidget* pai, QBoxLayout* barra, const QString& unidade,
                                  const std::function<void(AcoesModulo::Acao AcoesModulo::*)>& executa)
{
    // This helper captures pai, barra, unidade and executa by reference and is used only within
    // this call. Each click lambda keeps its own copies of executa and acao.
    const auto botao = [&](const QString& nome, const QString& legenda, int tecla,
                           AcoesModulo::Acao AcoesModulo::*acao) {
        return CriaBotaoLista(pai, barra, nome, legenda, tecla, unidade, [executa, acao] { executa(acao); });
    };
    return {botao(QStringLiteral("BtnNovo"), QStringLiteral("Novo"), Qt::Key_F1, &AcoesModulo::novo),
            botao(QStringLiteral("BtnAlterar"), QStringLiteral("Alterar"), Qt::Key_F2, &AcoesModulo::alterar),
            botao(QStringLiteral("BtnApagar"), QStringLiteral("Excluir"), Qt::Key_F3, &AcoesModulo::excluir)};
}

bool TeclaSimples(const QKeyEvent& tecla, int codigo)
{
    // The keypad modifier is ignored, so a key pressed on the keypad still counts as unmodified.
    // Shift+F1 does not match F1.
    return tecla.key() == codigo && (tecla.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void AtribuiTecla(QPushButton* botao, int tecla)
{
    // Key 0 stores an invalid QVariant, which BotaoDaTecla skips, and clears the tooltip.
    // Otherwise the tooltip is the key's portable name, e.g. "F1".
    botao->setProperty(kTeclaDoBotao, tecla ? QVariant(tecla) : QVariant());
    botao->setToolTip(tecla ? QKeySequence(tecla).toString(QKeySequence::PortableText) : QString());
}

QPushButton* BotaoDaTecla(const QKeyEvent& tecla, const QWidget& janela)
{
    // Any modifier other than the keypad one means no button.
    if ((tecla.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return nullptr;
    const QList<QPushButton*> botoes = janela.findChildren<QPushButton*>();
    // If two buttons share a key, the first one in findChildren order wins.
    for (QPushButton* botao : botoes)
        if (const QVariant sua = botao->property(kTeclaDoBotao); sua.isValid() && sua.toInt() == tecla.key())
            return botao;
    return nullptr;
}

void AbreLista(Query& lista, const QString& unidade)
{
    // An open list is refreshed rather than reopened.
    if (lista.isActive()) {
        lista.refresh();
        return;
    }
    try {
        lista.open();
    } catch (const std::exception& e) {
        const QString ordenacao = lista.indexFieldNames();
        // The error is rethrown unchanged when the list opened anyway or there is no sort to
        // blame.
        if (lista.isActive() || ordenacao.isEmpty())
            throw;
        // Retries without the sort. If the retry fails, the sort is put back and the new error is
        // raised. If it succeeds, the sort stays cleared and the first error is logged.
        lista.setIndexFieldNames(QString());
        try {
            lista.open();
        } catch (...) {
            lista.setIndexFieldNames(ordenacao); // not the sort's fault
            throw;
        }
        GravaLogErro(unidade, QString(), false,
                     QStringLiteral("Ordenação \"%1\" deixada de lado: %2")
                         .arg(ordenacao, QString::fromUtf8(e.what())),
                     QStringLiteral("IniciaLista"));
    }
}
