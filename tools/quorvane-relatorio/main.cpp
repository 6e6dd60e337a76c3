#include "ArgumentosRelatorio.h"
#include "BancoRelatorio.h"
#include "RelatorioParaPdf.h"
#include "ToolError.h"
#include "modules/descricoes/ListasRegistradas.h"

#include <QDateTime>
#include <QGuiApplication>
#include <cstdio>

namespace {
int falha(const QString& mensagem)
{
    std::fprintf(stderr, "quorvane-relatorio: %s\n", mensagem.simplified().toLocal8Bit().constData());
    return 2;
}
// Qt's own notices (no runtime folder, fonts) would break the one-line answer of a failure.
void soErrosGraves(QtMsgType tipo, const QMessageLogContext&, const QString& mensagem)
{
    if (tipo == QtCriticalMsg || tipo == QtFatalMsg)
        std::fprintf(stderr, "quorvane-relatorio: %s\n", mensagem.toLocal8Bit().constData());
}
} // namespace

int main(int argc, char* argv[])
{
    // From cron or ssh there is no display, and none is needed: pages are painted off screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(soErrosGraves);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("quorvane-relatorio"));
    try {
        const PedidoRelatorio pedido = LeArgumentosRelatorio(QGuiApplication::arguments());
        if (pedido.ajuda) {
            std::fputs(pedido.textoAjuda.toLocal8Bit().constData(), stdout);
            return 0;
        }
        Connection conexao(ConexaoDoRelatorio(QString(), pedido.banco));
        conexao.open();
        RegistraListasModulos();
        RelatorioParaPdf(conexao, pedido, QDateTime::currentDateTime());
        return 0;
    } catch (const ToolError& e) {
        return falha(e.message());
    } catch (const DbError& e) {
        return falha(e.message());
    } catch (const std::exception& e) {
        return falha(QString::fromUtf8(e.what()));
    }
}
