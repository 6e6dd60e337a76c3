/*
 * Creates a P-256 key and a self-signed X.509 v3 certificate for localhost and 127.0.0.1. The
 * certificate is valid from one hour ago until one day ahead and is marked as a CA, so a client
 * can trust it as its own root. Both are written as PEM files, and the key is written unencrypted.
 * Any failed step stops the work, puts a short message into error when it is given, and returns
 * false.
 */
#include "SelfSignedCertificate.h"

#include <QDateTime>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace ifoodsim {

namespace {

// Lets unique_ptr release OpenSSL objects with their own free functions on every early return.
template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Passes the certificate as both issuer and subject in the context, as a self-signed certificate
// needs. Returns false if OpenSSL cannot parse the value.
bool addExtension(X509* cert, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores its own copy, so the extension built here is freed in every case.
    X509_EXTENSION_free(ext);
    return ok;
}

// The BIO closes the file when it goes out of scope. Returns false when the file cannot be opened
// or the writer does not return 1.
bool writePem(const QString& file, const std::function<int(BIO*)>& write)
{
    BioPtr bio(BIO_new_file(file.toLocal8Bit().constData(), "w"));
    return bio && write(bio.get()) == 1;
}

} // namespace

bool writeSelfSignedCertificate(const QString& certFile, const QString& keyFile, QString* error)
{
    auto fail = [error](const char* message) {
        if (error)
            *error = QString::fromLatin1(message);
        return false;
    };
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr cert(X509_new());
    if (!key || !cert)
        return fail("cannot create the key");
    X509* c = cert.get();
    // Version numbers count from 0, so 2 means X.509 v3, which the extensions need.
    X509_set_version(c, 2);
    // The current seconds masked to 31 bits keep the serial positive and within a long.
    ASN1_INTEGER_set(X509_get_serialNumber(c), long(QDateTime::currentSecsSinceEpoch() & 0x7fffffff));
    // Backdating by an hour tolerates small clock differences between the writer and the client.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 24 * 3600);
    X509_set_pubkey(c, key.get());
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    // Issuer equals subject, which makes the certificate self-issued before it is signed with its
    // own key.
    X509_set_issuer_name(c, name);
    // All three extensions must be added before signing, because the signature covers them.
    if (!addExtension(c, NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(c, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") ||
        !addExtension(c, NID_key_usage, "critical,digitalSignature,keyCertSign"))
        return fail("cannot add the certificate extensions");
    if (X509_sign(c, key.get(), EVP_sha256()) == 0)
        return fail("cannot sign the certificate");
    if (!writePem(certFile, [&](BIO* b) { return PEM_write_bio_X509(b, c); }) ||
        !writePem(keyFile, [&](BIO* b) {
            return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
        }))
        return fail("cannot write the certificate files");
    return true;
}

} // namespace ifoodsim
