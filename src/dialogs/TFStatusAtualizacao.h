#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The window shown while the database schema is brought up to date.
class TFStatusAtualizacao : public QWidget
{
    Q_OBJECT

public:
    explicit TFStatusAtualizacao(QWidget* parent = nullptr);

    // Shows the window (not modal) at "Atualizando Banco de Dados", position 0 of `maximo`.
    void mostrar(int maximo);
    // Shows one step and lets the window repaint.
    void etapa(const QString& texto, int posicao);
    void fechar();

    QLabel* lbAguarde;
    QProgressBar* ProgressBar1;
    QLabel* LbStatus;
};
