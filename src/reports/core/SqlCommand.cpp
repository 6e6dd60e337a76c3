/*
 * Runs the stored statement on the connection, binding its named parameters.
 */
#include "reports/core/SqlCommand.h"

#include "platform/data/Connection.h"

void SqlCommand::exec()
{
    m_connection->exec(m_sql, m_params);
}
