/*
 * Builds the integration's settings from the ini files. The address and CA come from ArquivoIni
 * and the client credentials from its padrao lookup. The optional eventos and intervalo keys of
 * [ifood] are parsed here: a bad value is logged and leaves the default in place. Every other
 * field keeps the struct's default.
 */
#include "ifood/ConfiguracaoIfood.h"

#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "platform/ini/IniFile.h"

#include <algorithm>

ConfiguracaoIfood ConfiguracaoIfood::ler(const QString& pasta)
{
    const ArquivoIni ini(pasta);
    ConfiguracaoIfood c;
    c.url = ini.ifoodUrl();
    c.caFile = ini.ifoodCaFile();
    c.clientId = ArquivoIni::padrao(ini.folder(), QStringLiteral("ifood"), QStringLiteral("clientid"));
    c.clientSecret =
        ArquivoIni::padrao(ini.folder(), QStringLiteral("ifood"), QStringLiteral("clientsecret"));
    // The raw file is loaded again to find out whether each optional key is present at all; an
    // absent key changes nothing and logs nothing.
    const IniFile arquivo = IniFile::load(ini.filePath());
    if (const auto eventos = arquivo.value(QStringLiteral("ifood"), QStringLiteral("eventos"))) {
        // Only the word legado, ignoring case and surrounding spaces, chooses the older paths. An
        // empty value quietly means the newer paths, and any other value is logged.
        c.eventosLegado = eventos->trimmed().compare(QLatin1String("legado"), Qt::CaseInsensitive) == 0;
        if (!c.eventosLegado && !eventos->trimmed().isEmpty())
            GravaLogErro(QStringLiteral("TDMIfood"), QString(), false,
                         QStringLiteral("%1: [ifood] eventos=%2 não é \"legado\"; o polling usa /events/v1.0")
                             .arg(ini.filePath(), *eventos),
                         QStringLiteral("ConfiguracaoIfood"));
    }
    if (const auto intervalo = arquivo.value(QStringLiteral("ifood"), QStringLiteral("intervalo"))) {
        bool ok = false;
        const int segundos = intervalo->toInt(&ok);
        // For example, intervalo=20 gives 20000 ms, and take-over attempts come at min(15000,
        // 10000) = 10000 ms. intervalo=60 keeps 15000, because half of it, 30000, is later.
        if (ok && segundos >= 1 && segundos <= 3600) {
            c.intervaloPollingMs = segundos * 1000;
            c.tentativaPollingMs = std::min(c.tentativaPollingMs, c.intervaloPollingMs / 2);
        } else {
            GravaLogErro(QStringLiteral("TDMIfood"), QString(), false,
                         QStringLiteral("%1: [ifood] intervalo=%2 não é um número de segundos de 1 a 3600; "
                                        "o polling segue a cada 30 s")
                             .arg(ini.filePath(), *intervalo),
                         QStringLiteral("ConfiguracaoIfood"));
        }
    }
    return c;
}
