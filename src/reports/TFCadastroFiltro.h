#pragma once

#include "forms/TFCadastroBasicoPadrao.h"

class QDateEdit;
class QLineEdit;
class QStackedWidget;
class TDBComboBoxC;
class TDBLookupComboBoxC;

// "Cadastro Filtro": a filter of a report, its comparison and default value on the page of
// its field's kind (numbers, text, dates).
class TFCadastroFiltro : public TFCadastroBasicoPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroFiltro(QWidget* parent = nullptr);

    TDBLookupComboBoxC* dblCampo;
    QStackedWidget* PcFiltro;
    QWidget* TabNumero;
    QWidget* TabTexto;
    QWidget* TabData;
    TDBComboBoxC* cbFiltroNumero;
    TDBComboBoxC* cbFiltroTexto;
    TDBComboBoxC* cbFiltroData;
    QLineEdit* edtValorNumero;
    QLineEdit* edtValorTexto;
    QDateEdit* edtValorData;

    // The default value the page shown holds; a date as DD/MM/YYYY, empty when none is set.
    QString ValorPadrao() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* pagina(const char* nome, TDBComboBoxC*& filtro, const QStringList& comparacoes, QWidget* valor);
    // The page of a field kind, with its value edit set to `valor`; other kinds leave the page.
    void mostraPagina(const QString& tipocampo, const QString& valor);
    void dblCampoChange();
    void confirma();
    TDBComboBoxC* filtroVisivel() const;
};
