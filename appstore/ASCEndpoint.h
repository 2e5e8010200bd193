#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// Where the client talks to: the real App Store Connect API unless GLIMMET_ASC_BASE_URL
// names another HTTPS address, with the one extra trusted authority of
// GLIMMET_ASC_CA_FILE. A plain "http" address is refused and the real endpoint kept.
struct ASCEndpoint {
    QUrl base;
    QList<QSslCertificate> extraAuthorities;

    [[nodiscard]] static QUrl appStoreConnectAPI();
    [[nodiscard]] static ASCEndpoint fromEnvironment();
    // `caFile`: a PEM file; a missing or unreadable one adds no authority.
    [[nodiscard]] static ASCEndpoint from(const QString &baseURL, const QString &caFile);
};
