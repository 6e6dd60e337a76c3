#pragma once

#include "forms/AcoesModulo.h"

#include <QObject>
#include <QString>
#include <functional>

class QBoxLayout;
class QKeyEvent;
class QPushButton;
class QWidget;
class TDBGridC;

// What the two list windows share.

// The list grid "DGLista": whole rows selected, title click sorting, no editing.
TDBGridC* CriaGradeLista(QWidget* pai);
// A button of a list window's bar, pressed by function key `tecla` (none when 0). A click runs
// `clique`; an error it raises is logged and shown under `unidade` and "<nome>Click".
QPushButton* CriaBotaoLista(QWidget* pai, QBoxLayout* barra, const QString& nome, const QString& legenda,
                            int tecla, const QString& unidade, std::function<void()> clique);
// Runs the module's action `acao` on `grade`'s rows, once the control being typed in in the
// grid's window let go; nothing more when the module gave none.
void ExecutaAcaoModulo(const AcoesModulo& acoes, AcoesModulo::Acao AcoesModulo::*acao, TDBGridC* grade);
// "Novo" (F1), "Alterar" (F2) and "Excluir" (F3), the start of both list windows' bars: a click
// runs `executa` with the module's action the button stands for.
struct BotoesCadastro
{
    QPushButton* novo;
    QPushButton* alterar;
    QPushButton* apagar;
};
BotoesCadastro CriaBotoesCadastro(QWidget* pai, QBoxLayout* barra, const QString& unidade,
                                  const std::function<void(AcoesModulo::Acao AcoesModulo::*)>& executa);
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
