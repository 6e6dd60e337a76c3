#pragma once

#include <QObject>

// The first global data module: who released the last administrator operation.
class TDM1 : public QObject
{
    Q_OBJECT

public:
    explicit TDM1(QObject* parent = nullptr) : QObject(parent) {}

    // Employee code of the last successful authorisation; 0 after a failed password attempt.
    int CodFuncionarioLiberacao = 0;
};

TDM1& DM1();
