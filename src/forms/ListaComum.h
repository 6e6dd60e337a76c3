#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QBoxLayout;
class QKeyEvent;
class QPushButton;
class QWidget;
class TDBGridC;

// What the two list windows share.

// Hands the keys typed anywhere inside `janela` to it before its controls see them, as a form
// with key preview: a key the handler takes (answering true) goes no further. Windows opened
// over it keep their own keys. Works while active (the window is shown).
class PreVisualizaTeclas : public QObject
{
    Q_OBJECT

public:
    using Tratador = std::function<bool(QKeyEvent* tecla)>;
    PreVisualizaTeclas(QWidget* janela, Tratador trata);
    ~PreVisualizaTeclas() override;
    void setAtiva(bool ativa);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_janela;
    Tratador m_trata;
    bool m_ativa = false;
};

// The list grid "DGLista": whole rows selected, title click sorting, no editing.
TDBGridC* CriaGradeLista(QWidget* pai);
// A button of a list window's bar, pressed by function key `tecla` (none when 0). A click runs
// `clique`; an error it raises is logged and shown under `unidade` and "<nome>Click".
QPushButton* CriaBotaoLista(QWidget* pai, QBoxLayout* barra, const QString& nome, const QString& legenda,
                            int tecla, const QString& unidade, std::function<void()> clique);
// The one rule of the list and search windows' keys and hints: an unmodified press of function
// key `tecla` belongs to `botao`, and its hint names that key ("F1"). A button given no key
// shows no hint, so a hint never names a key that does not press it.
void AtribuiTecla(QPushButton* botao, int tecla);
// The button of `janela` that an unmodified press of `tecla` belongs to; nullptr for any other.
QPushButton* BotaoDaTecla(const QKeyEvent& tecla, const QWidget& janela);
// An unmodified press of `codigo`.
bool TeclaSimples(const QKeyEvent& tecla, int codigo);

class Query;

// Opens the list, or reads it again when open. A sort field list kept from the settings that
// names a field the list no longer has is dropped (and logged) so that the rows still show.
void AbreLista(Query& lista, const QString& unidade);
