#pragma once

#include "database/ListaEmpresas.h"
#include "platform/data/Connection.h"

#include <QObject>
#include <memory>

class Query;

// The login's look into each company database of the server: the connection DBLogin, the
// company record it reads there, and the resulting company list.
class TDMListaBancos : public QObject
{
    Q_OBJECT

public:
    explicit TDMListaBancos(QObject* parent = nullptr);
    ~TDMListaBancos() override;

    Connection& DBLogin() { return m_dbLogin; }
    Query& QEmitenteLogin() const { return *m_emitenteLogin; }
    ListaEmpresas& QListaEmpresas() { return m_listaEmpresas; }

private:
    Connection m_dbLogin;
    std::unique_ptr<Query> m_emitenteLogin;
    ListaEmpresas m_listaEmpresas;
};

TDMListaBancos& DMListaBancos();
