/*
 * Makes keys, a small certificate chain and ES256 checks with OpenSSL, handing results back as PEM
 * bytes. Both generateKey and generateServerIdentity start from makeKey; the latter signs a server
 * certificate with a new authority key and does not return that key, so the authority cannot sign
 * anything later. OpenSSL objects sit in unique_ptr with their own free functions, and PEM text
 * passes through a memory BIO that drain copies out. Failed key generation, PEM writing,
 * extensions and signing throw through check, while verifyES256 answers false.
 */
#include "tests/support/FakeAscCrypto.h"

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace FakeAscCrypto {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char *what)
{
    if (!ok)
        throw std::runtime_error(what);
}

QByteArray drain(BIO *bio)
{
    char *data = nullptr;
    // The BIO still owns the memory that data points at, so the bytes are copied into the result
    // before the caller's Bio frees them.
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, length);
}

Key makeKey(KeyKind kind)
{
    // Stays null when generation fails or no case matches, which the check below turns into an
    // exception.
    EVP_PKEY *raw = nullptr;
    switch (kind) {
    case KeyKind::p256:
        raw = EVP_EC_gen("P-256");
        break;
    case KeyKind::p384:
        raw = EVP_EC_gen("P-384");
        break;
    case KeyKind::rsa2048:
        raw = EVP_RSA_gen(2048);
        break;
    }
    check(raw, "key generation failed");
    return Key(raw, EVP_PKEY_free);
}

QByteArray privatePem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    // No cipher and no passphrase: the key is written unencrypted and can be read back without a
    // password.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "PEM write failed");
    return drain(bio.get());
}

QByteArray publicPem(EVP_PKEY *key)
{
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    check(PEM_write_bio_PUBKEY(bio.get(), key) == 1, "PEM write failed");
    return drain(bio.get());
}

QByteArray certificatePem(X509 *certificate)
{
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    check(PEM_write_bio_X509(bio.get(), certificate) == 1, "PEM write failed");
    return drain(bio.get());
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const char *value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The values "hash" and "keyid" are worked out from these two certificates: the first from the
    // subject's public key, the second from the issuer's key identifier, so both must be set
    // beforehand.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension, "certificate extension failed");
    // The certificate takes a copy, at the end of its list, so the extension is still ours to
    // free.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Returns an unsigned certificate. The caller sets the issuer, adds the extensions and signs last,
// because the signature covers all of them.
Certificate makeCertificate(EVP_PKEY *subjectKey, const char *commonName, long serial)
{
    Certificate certificate(X509_new(), X509_free);
    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), serial);
    // Valid from an hour ago, so a clock slightly behind still accepts it, until seven days from
    // now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 7L * 24 * 3600);
    X509_set_pubkey(certificate.get(), subjectKey);
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>(commonName), -1, -1, 0);
    return certificate;
}

} // namespace

KeyPair generateKey(KeyKind kind)
{
    const Key key = makeKey(kind);
    return { privatePem(key.get()), publicPem(key.get()) };
}

bool verifyES256(const QByteArray &publicKeyPem, const QByteArray &input, const QByteArray &signature)
{
    if (signature.size() != 64)
        return false;
    Bio bio(BIO_new_mem_buf(publicKeyPem.constData(), int(publicKeyPem.size())), BIO_free);
    Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<ECDSA_SIG, decltype(&ECDSA_SIG_free)> parsed(ECDSA_SIG_new(), ECDSA_SIG_free);
    BIGNUM *r = BN_bin2bn(reinterpret_cast<const unsigned char *>(signature.constData()), 32, nullptr);
    BIGNUM *s = BN_bin2bn(reinterpret_cast<const unsigned char *>(signature.constData()) + 32, 32, nullptr);
    // Hands r and s over to parsed, which frees them. The pair is then encoded as DER, the form
    // EVP_DigestVerify expects of an ECDSA signature.
    ECDSA_SIG_set0(parsed.get(), r, s);
    unsigned char *der = nullptr;
    const int derLength = i2d_ECDSA_SIG(parsed.get(), &der);
    if (derLength <= 0)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const bool ok = EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) == 1
        && EVP_DigestVerify(context.get(), der, size_t(derLength),
               reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()))
            == 1;
    // i2d_ECDSA_SIG allocated this buffer because der was null, and no unique_ptr holds it.
    OPENSSL_free(der);
    return ok;
}

ServerIdentity generateServerIdentity()
{
    const Key caKey = makeKey(KeyKind::p256);
    Certificate ca = makeCertificate(caKey.get(), "Glimmet Test Authority", 1);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Must come before the server certificate is built, whose "keyid" extension copies this
    // identifier.
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    check(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "CA signing failed");

    const Key serverKey = makeKey(KeyKind::p256);
    Certificate server = makeCertificate(serverKey.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    check(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "server signing failed");

    return { certificatePem(ca.get()), certificatePem(server.get()), privatePem(serverKey.get()) };
}

} // namespace FakeAscCrypto
