#include "ifood/ConfiguracaoIfood.h"

#include "database/ArquivoIni.h"

ConfiguracaoIfood ConfiguracaoIfood::ler(const QString& pasta)
{
    const ArquivoIni ini(pasta);
    ConfiguracaoIfood c;
    c.url = ini.ifoodUrl();
    c.caFile = ini.ifoodCaFile();
    c.clientId = ArquivoIni::padrao(ini.folder(), QStringLiteral("ifood"), QStringLiteral("clientid"));
    c.clientSecret =
        ArquivoIni::padrao(ini.folder(), QStringLiteral("ifood"), QStringLiteral("clientsecret"));
    return c;
}
