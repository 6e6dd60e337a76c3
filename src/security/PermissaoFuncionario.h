#pragma once

#include <QList>
#include <QString>

class Query;

// Rights per employee and module, kept in permissaofuncionario. The system grants by default:
// the first time the logged-in employee meets an operation, a list column or a register field,
// a row that allows it is created for him. Other programs of the suite create rows too, and the
// table has no unique key: when several rows match, one that denies is enough to deny.
//
// Call these outside a transaction: the rows they create are facts of their own, and a failed
// creation would otherwise undo the caller's work.

// The operations of PermissaoFuncionario. Code 8 is the caller's own operation (a list column
// offered in the column editor): its field name and title are passed in.
enum CodigoPermissao {
    cpLista = 0,
    cpNovo = 1,
    cpAlterar = 2,
    cpExcluir = 3,
    cpPesquisar = 4,
    cpHistorico = 5,
    cpAlterarLista = 6,
    cpConfiguracao = 7,
    cpPersonalizada = 8,
};

// May the logged-in employee perform this operation of `modulo`? When denied, he is asked
// whether an administrator releases it (never for code 8). A database error denies, and is
// logged and shown.
bool PermissaoFuncionario(const QString& modulo, int codigo, const QString& campooperacao = QString(),
                          const QString& caption = QString());

// One column of a list, as the list's grid describes it to the permission check.
struct ColunaLista
{
    QString campo;  // the database field name
    QString titulo; // the column's title
    bool visivel = true;
};

// Makes invisible the columns the logged-in employee may not see; the others are left as they
// are (a column the user hid himself stays hidden). Errors are logged and shown.
void DesabilitaCamposLista(const QString& modulo, QList<ColunaLista>& colunas);

// Makes read-only the fields of a register's dataset that the logged-in employee may not
// change, and editable again those it made read-only before and that are allowed now. Fields
// the program keeps read-only (joined, calculated) stay so. Errors are logged and shown.
void DesabilitaCamposTabela(const QString& modulo, Query& tabela);

// The caption stored for a column or field: its title with every " ?" taken out.
QString CaptionPermissao(const QString& titulo);
