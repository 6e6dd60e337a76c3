/*
 * Builds a tool-window modal dialog that shows one history entry's text in a read-only monospaced
 * memo, bound to the given data source's "informacoes" field, with a hint below it that Esc closes
 * it.
 */
#include "forms/TFVisualizaHistoricoRegistro.h"

#include "controls/TDBMemoC.h"

#include <QFontDatabase>
#include <QLabel>
#include <QVBoxLayout>

TFVisualizaHistoricoRegistro::TFVisualizaHistoricoRegistro(DataSource* historico, QWidget* parent)
    : ModalDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Visualizar"));
    resize(307, 252);
    auto* layout = new QVBoxLayout(this);
    dbmHistorico = new TDBMemoC(this);
    dbmHistorico->setObjectName(QStringLiteral("dbmHistorico"));
    QFont consolas(QStringLiteral("Consolas"));
    consolas.setStyleHint(QFont::Monospace);
    // The family list falls back to the system's fixed-width font when Consolas is not installed,
    // so columns of the entry's text still line up.
    consolas.setFamilies(
        {QStringLiteral("Consolas"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    dbmHistorico->setFont(consolas);
    // No wrapping, with both scroll bars always shown, so long lines keep their layout and are
    // read by scrolling.
    dbmHistorico->setLineWrapMode(QPlainTextEdit::NoWrap);
    dbmHistorico->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbmHistorico->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    dbmHistorico->setDataSource(historico);
    dbmHistorico->setDataField(QStringLiteral("informacoes"));
    dbmHistorico->setReadOnly(true);
    // Stretch 1 gives the memo all the extra height, and the label keeps its natural size.
    layout->addWidget(dbmHistorico, 1);
    layout->addWidget(new QLabel(QStringLiteral("Pressione ESC para Sair"), this));
}
