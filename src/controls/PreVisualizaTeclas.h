#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

// Hands the keys typed anywhere inside `janela` to a handler before its controls see them, as a
// form with key preview: a key the handler takes (answering true) goes no further. Windows
// opened over it keep their own keys. Works while active.
class PreVisualizaTeclas : public QObject
{
    Q_OBJECT

public:
    // `alvo` is the control the key was typed in.
    using Tratador = std::function<bool(QWidget* alvo, QKeyEvent* tecla)>;
    // Owned by `dono`, or by `janela` when none is given.
    PreVisualizaTeclas(QWidget* janela, Tratador trata, QObject* dono = nullptr);
    ~PreVisualizaTeclas() override;
    void setAtiva(bool ativa);
    bool ativa() const { return m_ativa; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_janela;
    Tratador m_trata;
    bool m_ativa = false;
};
