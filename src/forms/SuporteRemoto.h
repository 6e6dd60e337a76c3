#pragma once

#include "platform/net/HttpsDownload.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

class ArquivoIni;
class QWidget;

// Where the maker's remote-support tool comes from and where it is kept.
struct ConfiguracaoSuporte
{
    QUrl url;
    QString sha256; // of the package; blank: remote support is not offered here
    QString executavel;
    QString caFile;
    QString pasta; // the package's folder, in the user's data folder
    DownloadLimits limites;

    // The [suporte] settings, with the package in PastaPadrao().
    static ConfiguracaoSuporte le(const ArquivoIni& ini);
    // <the user's data folder>/quorvane-integracao/suporte: the user can always write there, and
    // nobody else can put a tool there for us to start.
    static QString PastaPadrao();
};

// How getting the tool ready ended.
struct PreparoSuporte
{
    QString ferramenta; // the tool's full path when it is ready
    QString erro;       // why it is not, for the log
    bool cancelado = false;
};

// Makes the tool ready to start: the package in `pasta` is downloaded again unless its SHA-256 is
// the configured one; the bytes checked (read once into memory, before anything is unpacked; a
// package that differs is deleted) are unpacked, on every call, into a fresh folder named after
// that SHA-256, and the tool gets its run bit.
// Blocks; any thread. `progresso` gets the bytes downloaded and the total (-1 when unknown).
PreparoSuporte PreparaSuporte(const ConfiguracaoSuporte& configuracao, const std::atomic<bool>& cancelar,
                              const std::function<void(qint64, qint64)>& progresso = {});

// PreparaSuporte off the window thread, while a progress window with "Cancelar" stands over
// `janela`.
PreparoSuporte PreparaSuporteComProgresso(const ConfiguracaoSuporte& configuracao, QWidget* janela);

// Everything a "Suporte" button does, with these settings: without a SHA-256 only the message
// that remote support is not installed; settings that are refused end nothing; otherwise the
// running tool is ended and its windows asked to close, the tool made ready and started by its
// full path, without a shell, detached.
// A failure is logged and the user told that remote support could not start.
void ChamaSuporte(const ConfiguracaoSuporte& configuracao);

// The "Suporte" buttons: ChamaSuporte with [suporte] of arquivo.ini and defaults.ini.
void ChamaSuporte();
