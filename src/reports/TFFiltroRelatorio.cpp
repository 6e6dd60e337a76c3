/*
 * Builds the filter-value dialog: one label and one editor per filter are placed by hand inside a
 * scroll area, with the button panel below. Both are laid out again on each resize. Valores reads
 * the editors back in filter order, and confirma checks each value against its filter before
 * accepting. Confirmou is reset on every show and set only when all values pass.
 */
#include "reports/TFFiltroRelatorio.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDataFiltroC.h"
#include "controls/TEditFiltroC.h"
#include "forms/SuporteRemoto.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace {
// The unit name under which each button handler runs guarded.
const QString kUnidade = QStringLiteral("TFFiltroRelatorio");
constexpr int kLargura = 230;
constexpr int kAltura = 440;
// The height of the button panel; resizeEvent gives the scroll box the rest of the window.
constexpr int kPainel = 56;
} // namespace

TFFiltroRelatorio::TFFiltroRelatorio(const QList<FiltroRelatorio>& filtros, QWidget* parent)
    : ModalDialog(parent, Qt::Tool), m_filtros(filtros)
{
    setObjectName(QStringLiteral("FFiltroRelatorio"));
    setWindowTitle(QStringLiteral("Filtro Relatório"));
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    auto* conteudo = new QWidget(ScrollBox);
    Painel = new QWidget(this);
    Painel->setObjectName(QStringLiteral("Painel"));
    auto* botoes = new QHBoxLayout(Painel);
    BtnConfirmar = botao(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), QStringLiteral("F9"));
    BtnCancelar = botao(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("F10"));
    BtnSuporte = botao(QStringLiteral("BtnSuporte"), QStringLiteral("Suporte"), QStringLiteral("F7"));
    for (QPushButton* b : {BtnConfirmar, BtnCancelar, BtnSuporte})
        botoes->addWidget(b);
    connectGuarded(BtnConfirmar, &QPushButton::clicked, this, kUnidade, QStringLiteral("BtnConfirmarClick"),
                   [this] { confirma(); });
    connectGuarded(BtnCancelar, &QPushButton::clicked, this, kUnidade, QStringLiteral("BtnCancelarClick"),
                   [this] {
                       Confirmou = false;
                       reject();
                   });
    connectGuarded(BtnSuporte, &QPushButton::clicked, this, kUnidade, QStringLiteral("BtnSuporteClick"),
                   [] { ChamaSuporte(); });

    // E.g. three filters: labels at y 4, 44 and 84, each edit 16 below its label, content 228 by
    // 124. Then y becomes 209 and the window 230 by 209.
    int y = 4;
    for (qsizetype i = 0; i < filtros.size(); ++i) {
        const FiltroRelatorio& f = filtros.at(i);
        auto* rotulo = new QLabel(RotuloFiltro(f), conteudo);
        rotulo->setObjectName(QStringLiteral("lbFiltro%1").arg(i));
        rotulo->setGeometry(4, y, 220, 13);
        QWidget* campo;
        const TTipoValor tipo = TipoValorFiltro(f.tipocampo);
        // A date filter gets a date editor filled by setTexto. Every other kind gets a text edit
        // that is told its value type, field and comparison.
        if (tipo == TData) {
            auto* data = new TDataFiltroC(conteudo);
            data->setTexto(f.valorpadrao);
            campo = data;
        } else {
            auto* edit = new TEditFiltroC(conteudo);
            edit->TipoValor = tipo;
            edit->Campo = f.campo;
            edit->Filtro = f.filtro;
            edit->setText(f.valorpadrao);
            campo = edit;
        }
        campo->setObjectName(QStringLiteral("edtFiltro%1").arg(i));
        campo->setGeometry(4, y + 16, 220, 21);
        rotulo->setBuddy(campo);
        Rotulos << rotulo;
        Campos << campo;
        y += 40;
    }
    conteudo->resize(228, y);
    ScrollBox->setWidget(conteudo);
    // E.g. fifteen filters give 604 + 85 = 689, which reaches 650, so the window takes 255 by 440.
    y += 85;
    // Too high for a screen of the time: the box scrolls, and the window widens for its bar.
    if (y >= 650)
        resize(255, kAltura);
    else
        resize(kLargura, y);
}

QPushButton* TFFiltroRelatorio::botao(const QString& nome, const QString& legenda, const QString& dica)
{
    auto* b = new QPushButton(legenda, Painel);
    b->setObjectName(nome);
    b->setToolTip(dica);
    b->setAutoDefault(false);
    return b;
}

QStringList TFFiltroRelatorio::Valores() const
{
    QStringList valores;
    for (QWidget* campo : Campos) {
        // Only date filters hold a TDataFiltroC; every other entry was built as a TEditFiltroC, so
        // the static cast matches the constructor.
        if (auto* data = qobject_cast<TDataFiltroC*>(campo))
            valores << data->Texto();
        else
            valores << static_cast<TEditFiltroC*>(campo)->text();
    }
    return valores;
}

void TFFiltroRelatorio::showEvent(QShowEvent* event)
{
    // Cleared on every show, so a confirmation from an earlier showing does not count.
    Confirmou = false;
    ModalDialog::showEvent(event);
    if (!Campos.isEmpty())
        Campos.constFirst()->setFocus(Qt::OtherFocusReason);
}

void TFFiltroRelatorio::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is ignored; any other modifier lets the key through to the base handler.
    const bool simples = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const QList<std::pair<int, QPushButton*>> teclas = {
        {Qt::Key_F9, BtnConfirmar}, {Qt::Key_F10, BtnCancelar}, {Qt::Key_F7, BtnSuporte}};
    for (const auto& [tecla, botao] : teclas) {
        if (simples && event->key() == tecla) {
            botao->click();
            return;
        }
    }
    ModalDialog::keyPressEvent(event);
}

void TFFiltroRelatorio::resizeEvent(QResizeEvent* event)
{
    ModalDialog::resizeEvent(event);
    ScrollBox->setGeometry(0, 0, width(), height() - kPainel);
    Painel->setGeometry(0, height() - kPainel, width(), kPainel);
}

void TFFiltroRelatorio::confirma()
{
    const QStringList valores = Valores();
    // m_filtros and Valores share the constructor's order, so index i pairs each filter with its
    // own editor's text.
    for (qsizetype i = 0; i < m_filtros.size(); ++i) {
        if (ValorAceito(m_filtros.at(i), valores.at(i)))
            continue;
        // The first refused value stops the loop: the alert is shown, that editor is scrolled into
        // view and focused, and the dialog stays open.
        ExibeAlerta(QString::fromUtf8(ValorDigitadoIncorreto().what()), TAPressioneESC);
        ScrollBox->ensureWidgetVisible(Campos.at(i));
        Campos.at(i)->setFocus(Qt::OtherFocusReason);
        return;
    }
    Confirmou = true;
    accept();
}
