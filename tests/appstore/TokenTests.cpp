#include "appstore/ASCAPIClient.h"
#include "platform/Clock.h"
#include "tests/support/FakeAscCrypto.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

QByteArray fromBase64URL(const QByteArray &segment)
{
    const auto decoded = QByteArray::fromBase64Encoding(segment,
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(decoded) << segment.constData();
    return decoded.decoded;
}

TEST(TokenSigning, TheTokenIsASignedES256WebToken)
{
    const auto key = FakeAscCrypto::generateKey();
    ManualClock clock;
    clock.advanceSeconds(12.75);
    const QString token = ASCAPIClient::makeJWT("issuer-1", "KEY123", QString::fromUtf8(key.privatePem), 900, clock);

    const QList<QByteArray> segments = token.toLatin1().split('.');
    ASSERT_EQ(segments.size(), 3);
    for (const QByteArray &segment : segments) {
        EXPECT_FALSE(segment.contains('+') || segment.contains('/') || segment.contains('=')) << segment.constData();
    }
    const auto header = nlohmann::json::parse(fromBase64URL(segments[0]).toStdString());
    EXPECT_EQ(header, (nlohmann::json { { "alg", "ES256" }, { "kid", "KEY123" }, { "typ", "JWT" } }));
    const auto claims = nlohmann::json::parse(fromBase64URL(segments[1]).toStdString());
    const qint64 now = clock.wallNow().toSecsSinceEpoch();
    EXPECT_EQ(claims.at("iat").get<qint64>(), now);
    EXPECT_EQ(claims.at("exp").get<qint64>() - claims.at("iat").get<qint64>(), 900);
    EXPECT_EQ(claims.at("iss"), "issuer-1");
    EXPECT_EQ(claims.at("aud"), "appstoreconnect-v1");
    EXPECT_TRUE(claims.at("iat").is_number_integer());

    const QByteArray signature = fromBase64URL(segments[2]);
    EXPECT_EQ(signature.size(), 64);
    EXPECT_TRUE(FakeAscCrypto::verifyES256(key.publicPem, segments[0] + '.' + segments[1], signature));
    // A signature over other bytes does not pass, so the check above means something.
    EXPECT_FALSE(FakeAscCrypto::verifyES256(key.publicPem, segments[0] + '.', signature));
}

TEST(TokenSigning, KeysThatAreNoP256PrivateKeyAreRefused)
{
    ManualClock clock;
    const auto p256 = FakeAscCrypto::generateKey();
    const QByteArray rsa = FakeAscCrypto::generateKey(FakeAscCrypto::KeyKind::rsa2048).privatePem;
    const QByteArray p384 = FakeAscCrypto::generateKey(FakeAscCrypto::KeyKind::p384).privatePem;
    QByteArray truncated = p256.privatePem;
    truncated.chop(40);
    const QByteArray pems[] = { "", "not a key at all", rsa, p384, p256.publicPem, truncated,
        "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n" };
    for (const QByteArray &pem : pems) {
        try {
            (void)ASCAPIClient::makeJWT("i", "k", QString::fromUtf8(pem), 900, clock);
            ADD_FAILURE() << "accepted " << pem.left(40).constData();
        } catch (const ASCAPIError &error) {
            EXPECT_EQ(error.kind(), ASCAPIError::Kind::invalidPrivateKey);
            EXPECT_EQ(error.errorDescription(), "Invalid .p8 private key format.");
        }
    }
}

} // namespace
