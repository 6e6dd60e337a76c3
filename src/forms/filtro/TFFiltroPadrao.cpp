/*
 * Base of the filter dialogs: it builds the operator row, each subclass adds its value row, and
 * "Confirmar" calls the subclass's confirma, which ends in confirmaValor or concluiCondicao.
 * concluiCondicao fills Retorno through CondicaoPesquisa, appends its entry to the memo and
 * accepts, while cancelling clears Retorno and rejects. Retorno is also cleared on each show, so a
 * dialog that is shown again starts without a condition.
 */
#include "forms/filtro/TFFiltroPadrao.h"

#include "base/uFuncoesUteis.h"
#include "controls/TEditFiltroC.h"
#include "forms/AjudaFormulario.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
void fundoBranco(QWidget* painel)
{
    QPalette p = painel->palette();
    p.setColor(QPalette::Window, Qt::white);
    painel->setPalette(p);
    painel->setAutoFillBackground(true);
}
} // namespace

TFFiltroPadrao::TFFiltroPadrao(const QString& titulo, const QString& unidade, TipoFiltro tipo,
                               QWidget* parent)
    : RegisterDialog(titulo, unidade, parent), m_tipo(tipo)
{
    setEscapeKey(EscapeKey::Cancel);
    setCloseRequest(CloseRequest::Cancel);
    Acoes.confirmar = [this] { guarded(QStringLiteral("BtnConfirmarClick"), [this] { confirma(); }); };
    Acoes.cancelar = [this] {
        Retorno = {};
        reject();
    };
    fundoBranco(PainelSuperior);
    fundoBranco(PainelInferior);
    // "Confirmar" sits last in the row, and is the next stop after the value.
    m_buttons->removeWidget(BtnConfirmar);
    m_buttons->addWidget(BtnConfirmar);

    m_campos = new QFormLayout(PainelSuperior);
    lbOperador = new QLabel(QStringLiteral("Operador "), PainelSuperior);
    lbOperador->setObjectName(QStringLiteral("lbOperador"));
    cbOperador = new QComboBox(PainelSuperior);
    cbOperador->setObjectName(QStringLiteral("cbOperador"));
    cbOperador->addItems(OperadoresFiltro(tipo));
    // No operator is preselected, so confirmaValor refuses a value that was entered without one.
    cbOperador->setCurrentIndex(-1);
    m_campos->addRow(lbOperador, cbOperador);
    lbCampo = new QLabel(PainelSuperior);
    lbCampo->setObjectName(QStringLiteral("lbCampo"));
    // The boolean dialog hides the operator row and the title label, because its check box shows
    // the title as its own text.
    if (tipo == TipoFiltro::Opcao) {
        lbOperador->hide();
        cbOperador->hide();
        lbCampo->hide();
    }
}

void TFFiltroPadrao::adicionaValor(QWidget* controle)
{
    if (m_tipo == TipoFiltro::Opcao)
        m_campos->addRow(controle);
    else
        m_campos->addRow(lbCampo, controle);
    // The tab order runs operator, value, then the buttons. It can only be set once the value
    // control exists, so each subclass calls adicionaValor after creating that control.
    setTabOrder(cbOperador, controle);
    setTabOrder(controle, BtnConfirmar);
    setTabOrder(BtnConfirmar, BtnCancelar);
    setTabOrder(BtnCancelar, BtnSuporte);
}

void TFFiltroPadrao::showEvent(QShowEvent* event)
{
    RegisterDialog::showEvent(event);
    guarded(QStringLiteral("FormShow"), [this] {
        HabilitaDicas(this);
        lbCampo->setText(Caption);
        Retorno = {};
        // controleInicial is virtual so that the boolean dialog can focus its check box, since its
        // operator is hidden.
        controleInicial()->setFocus(Qt::OtherFocusReason);
    });
}

QWidget* TFFiltroPadrao::controleInicial() const
{
    return cbOperador;
}

void TFFiltroPadrao::confirmaValor(bool informado, const QVariant& valor, const QString& textoValor)
{
    if (!informado) {
        reject();
        return;
    }
    if (cbOperador->currentIndex() < 0) {
        ExibeAlerta(QStringLiteral("Selecione um Operador!"), TAPressioneESC);
        cbOperador->setFocus(Qt::OtherFocusReason);
        return;
    }
    concluiCondicao(valor, textoValor);
}

void TFFiltroPadrao::confirmaNumero(const TEditFiltroC& edit)
{
    QString texto = edit.text();
    if (texto.isEmpty()) {
        reject();
        return;
    }
    bool ok = false;
    QVariant valor;
    if (edit.TipoValor == TFloat)
        valor = QLocale::c().toDouble(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    else
        valor = texto.toLongLong(&ok);
    if (!ok) {
        ExibeAlerta(QString::fromUtf8(ValorDigitadoIncorreto().what()), TAPressioneESC);
        return;
    }
    confirmaValor(true, valor, texto);
}

void TFFiltroPadrao::concluiCondicao(const QVariant& valor, const QString& textoValor)
{
    Retorno =
        CondicaoPesquisa(m_tipo, Coluna, Caption, cbOperador->currentText(), valor, textoValor, Parametro);
    if (mFiltro)
        mFiltro->setPlainText(AcrescentaFiltroMemo(mFiltro->toPlainText(), Retorno.texto));
    accept();
}
