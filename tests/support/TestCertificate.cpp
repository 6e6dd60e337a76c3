/*
 * Writes the certificate and key pair at construction and keeps any failure text in m_error.
 */
#include "TestCertificate.h"

#include "SelfSignedCertificate.h"

TestCertificate::TestCertificate()
{
    ifoodsim::writeSelfSignedCertificate(certFile(), keyFile(), &m_error);
}
