/*
 * Builds the signed JWT that authorises App Store Connect requests. The header and claims are
 * encoded as base64url text, that exact text is signed with the caller's P-256 key, and the
 * signature is appended as the third part. Parsed keys are kept in a small process-wide cache
 * guarded by a mutex, so repeated tokens skip the PEM parsing. An unusable key gives
 * invalidPrivateKey, while a failure in the signing itself gives a runtime_error.
 */
#include "appstore/ASCAPIClient.h"
#include "platform/Clock.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <list>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace {

// These deleters let unique_ptr own OpenSSL's objects, so the many early throws below release them
// without cleanup code.
struct AscBioFree {
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct AscKeyFree {
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct AscDigestFree {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct AscSignatureFree {
    void operator()(ECDSA_SIG *signature) const { ECDSA_SIG_free(signature); }
};

// Never asks for a pass phrase: an encrypted key is no ".p8" key.
int ascNoPassphrase(char *, int, int, void *)
{
    // Without a callback OpenSSL would prompt on the terminal. Returning -1 makes the read fail
    // instead, and the caller reports an invalid key.
    return -1;
}

QByteArray ascBase64URL(const QByteArray &bytes)
{
    // JWT parts use the URL alphabet without trailing "=" signs. The 64 signature bytes become 86
    // characters.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::unique_ptr<EVP_PKEY, AscKeyFree> ascReadP256Key(const QString &pem)
{
    const QByteArray bytes = pem.toUtf8();
    if (bytes.isEmpty())
        throw ASCAPIError::invalidPrivateKey();
    // The BIO reads from the byte array without copying it, so the array must outlive it.
    // Declaring it first ensures that, as locals are destroyed in reverse order.
    std::unique_ptr<BIO, AscBioFree> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
    if (!bio)
        throw ASCAPIError::invalidPrivateKey();
    std::unique_ptr<EVP_PKEY, AscKeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, ascNoPassphrase, nullptr));
    // A key that parses may still be of another kind, such as RSA, which cannot produce an ES256
    // signature.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC)
        throw ASCAPIError::invalidPrivateKey();
    char group[64] = {};
    size_t groupLength = 0;
    // An elliptic key on another curve, such as P-384, is refused here. Its numbers would not fit
    // the 32-byte halves that ascSignES256 writes.
    if (!EVP_PKEY_get_utf8_string_param(key.get(), OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &groupLength)
        || qstrcmp(group, SN_X9_62_prime256v1) != 0)
        throw ASCAPIError::invalidPrivateKey();
    return key;
}

// Reading a PEM key through OpenSSL 3's decoders costs far more than signing, and every
// request of a long upload signs anew: the few keys in use stay parsed, found by the
// SHA-256 of their text (the text itself is not kept).
std::shared_ptr<EVP_PKEY> ascCachedP256Key(const QString &pem)
{
    static std::mutex lock;
    static std::list<std::pair<QByteArray, std::shared_ptr<EVP_PKEY>>> keys;
    constexpr std::size_t capacity = 8;
    const QByteArray digest = QCryptographicHash::hash(pem.toUtf8(), QCryptographicHash::Sha256);
    {
        // The lock covers the search but not the parsing that follows, so a slow parse does not
        // hold up other threads. Two threads that miss together may each add the same key; the
        // search then simply takes the first match.
        const std::lock_guard guard(lock);
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            if (it->first == digest) {
                // A hit moves to the front, which keeps the list in order of last use and leaves
                // the least recently used key at the back.
                keys.splice(keys.begin(), keys, it);
                return keys.front().second;
            }
        }
    }
    std::shared_ptr<EVP_PKEY> key(ascReadP256Key(pem).release(), EVP_PKEY_free);
    const std::lock_guard guard(lock);
    // Reached only after a successful parse, so a bad key is never cached. A ninth entry pushes
    // out the last one, but a caller still signing with it keeps it alive through its shared_ptr.
    keys.emplace_front(digest, key);
    if (keys.size() > capacity)
        keys.pop_back();
    return key;
}

// ECDSA P-256 over SHA-256, turned from DER into the 64 raw bytes r‖s.
QByteArray ascSignES256(EVP_PKEY *key, const QByteArray &input)
{
    std::unique_ptr<EVP_MD_CTX, AscDigestFree> context(EVP_MD_CTX_new());
    size_t length = 0;
    // The first EVP_DigestSign call has no output buffer and only reports the largest size the
    // signature can take.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key) != 1
        || EVP_DigestSign(context.get(), nullptr, &length, reinterpret_cast<const unsigned char *>(input.constData()),
               size_t(input.size()))
            != 1)
        throw std::runtime_error("ES256 signing failed");
    QByteArray der(qsizetype(length), Qt::Uninitialized);
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(der.data()), &length,
            reinterpret_cast<const unsigned char *>(input.constData()), size_t(input.size()))
        != 1)
        throw std::runtime_error("ES256 signing failed");
    const auto *cursor = reinterpret_cast<const unsigned char *>(der.constData());
    // The second signing call has set length to the real size, which can be smaller than the
    // buffer. Parsing must use length, not der.size().
    std::unique_ptr<ECDSA_SIG, AscSignatureFree> signature(d2i_ECDSA_SIG(nullptr, &cursor, long(length)));
    if (!signature)
        throw std::runtime_error("ES256 signing failed");
    const BIGNUM *r = nullptr;
    const BIGNUM *s = nullptr;
    // r and s still belong to the signature object and must not be freed here.
    ECDSA_SIG_get0(signature.get(), &r, &s);
    QByteArray raw(64, Qt::Uninitialized);
    // DER integers vary in length, while JWT needs fixed halves. A 31-byte r is padded with one
    // leading zero byte to 32, and s always starts at byte 32.
    if (BN_bn2binpad(r, reinterpret_cast<unsigned char *>(raw.data()), 32) != 32
        || BN_bn2binpad(s, reinterpret_cast<unsigned char *>(raw.data()) + 32, 32) != 32)
        throw std::runtime_error("ES256 signing failed");
    return raw;
}

} // namespace

QString ASCAPIClient::makeJWT(
    const QString &issuerID, const QString &keyID, const QString &privateKeyPEM, double lifetime, const Clock &clock)
{
    const nlohmann::json header { { "alg", "ES256" }, { "kid", keyID.toStdString() }, { "typ", "JWT" } };
    const double now = double(clock.wallNow().toMSecsSinceEpoch()) / 1000.0;
    // Both times are whole seconds, rounded down separately. With now at 1000.6 and a lifetime of
    // 1200.5, iat is 1000 and exp is 2201.
    const nlohmann::json claims { { "iss", issuerID.toStdString() }, { "iat", qint64(std::floor(now)) },
        { "exp", qint64(std::floor(now + lifetime)) }, { "aud", "appstoreconnect-v1" } };
    const QByteArray input = ascBase64URL(QByteArray::fromStdString(header.dump())) + '.'
        + ascBase64URL(QByteArray::fromStdString(claims.dump()));
    const auto key = ascCachedP256Key(privateKeyPEM);
    // The signature covers the same bytes that are sent, so the JSON must not be serialised again
    // after signing.
    return QString::fromLatin1(input + '.' + ascBase64URL(ascSignES256(key.get(), input)));
}
