/*
 * Builds the login's company-list module: QEmitenteLogin is bound to DBLogin at construction and
 * given its SQL, but nothing opens here.
 */
#include "database/TDMListaBancos.h"

#include "platform/data/Query.h"

TDMListaBancos::TDMListaBancos(QObject* parent)
    : QObject(parent), m_emitenteLogin(std::make_unique<Query>(m_dbLogin))
{
    setObjectName(QStringLiteral("DMListaBancos"));
    m_emitenteLogin->setObjectName(QStringLiteral("QEmitenteLogin"));
    m_emitenteLogin->setSql(QStringLiteral("select codemitente, razaosocial from emitente"));
}

TDMListaBancos::~TDMListaBancos() = default;
