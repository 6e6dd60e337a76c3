#pragma once

#include "base/uFuncoesUteis.h"

#include <QChar>
#include <QLocale>
#include <QSize>
#include <QString>

// The rules behind the alert and input windows, kept apart so they are tested without a window.

// Client size of the alert for a message measured word-wrapped into half the screen width.
QSize alertClientSize(const QSize& measuredText);

// Whether a typed character is taken into the entry of ObterCampo. Backspace and Enter always are.
bool acceptsCharacter(TCOperacaoCampo operacao, QChar typed, const QString& entry, int tamanhoMaximo,
                      const QLocale& locale = QLocale());

// Whether the trimmed entry is long enough to be confirmed (0: no minimum).
bool meetsMinimumLength(const QString& entry, int tamanhoMinimo);
QString minimumLengthMessage(int tamanhoMinimo);

// What the entry shows when the input window opens, from the value the caller gave.
QString initialEntryText(TCOperacaoCampo operacao, const QString& valor, const QLocale& locale = QLocale());
