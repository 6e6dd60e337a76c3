#pragma once

#include <QStringList>

// Asks every top-level window of the X display (DISPLAY) whose title is exactly one of `titles`
// to close, as its title bar's close button does (WM_DELETE_WINDOW). Answers how many were asked;
// 0 without an X display, and where the program is not built for X11.
int requestCloseOfWindowsTitled(const QStringList& titles);
