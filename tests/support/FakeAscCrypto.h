#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Keys, certificates and signature checks for the fake App Store Connect and its tests,
// all made fresh with OpenSSL; nothing is kept on disk but what a test writes itself.
namespace FakeAscCrypto {

enum class KeyKind { p256, p384, rsa2048 };

struct KeyPair {
    QByteArray privatePem; // PKCS #8, as a ".p8" file holds it
    QByteArray publicPem;
};
[[nodiscard]] KeyPair generateKey(KeyKind kind = KeyKind::p256);

// Whether `signature` (raw r‖s, 64 bytes) is an ES256 signature of `input` by the key.
[[nodiscard]] bool verifyES256(const QByteArray &publicPem, const QByteArray &input, const QByteArray &signature);

// A certificate authority and a server certificate it signed for 127.0.0.1 and localhost.
struct ServerIdentity {
    QByteArray caCertificatePem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;
};
[[nodiscard]] ServerIdentity generateServerIdentity();

} // namespace FakeAscCrypto
