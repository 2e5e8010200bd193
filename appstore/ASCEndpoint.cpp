/*
 * Decides which address the store client talks to and which extra certificate authorities come
 * with it. It starts from the public API, and the two environment variables are applied
 * independently; one that is unusable is logged and ignored.
 */
#include "appstore/ASCEndpoint.h"

#include "appstore/AppStoreLogging.h"

#include <QFile>

QUrl ASCEndpoint::appStoreConnectAPI()
{
    return QUrl(QStringLiteral("https://api.appstoreconnect.apple.com"));
}

ASCEndpoint ASCEndpoint::fromEnvironment()
{
    return from(qEnvironmentVariable("GLIMMET_ASC_BASE_URL"), qEnvironmentVariable("GLIMMET_ASC_CA_FILE"));
}

ASCEndpoint ASCEndpoint::from(const QString &baseURL, const QString &caFile)
{
    ASCEndpoint endpoint { appStoreConnectAPI(), {} };
    if (!baseURL.isEmpty()) {
        const QUrl url(baseURL, QUrl::StrictMode);
        // StrictMode refuses a malformed address instead of repairing it. "localhost:8443" also
        // fails, as it has no https scheme.
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            endpoint.base = url;
        else
            qCWarning(lcASCEndpoint) << "ignoring an App Store Connect address that is not https:" << baseURL;
    }
    if (!caFile.isEmpty()) {
        QFile file(caFile);
        if (file.open(QIODevice::ReadOnly))
            endpoint.extraAuthorities = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        // Testing the list covers both a file that did not open and one without a PEM certificate.
        if (endpoint.extraAuthorities.isEmpty())
            qCWarning(lcASCEndpoint) << "no certificate authority read from" << caFile;
    }
    return endpoint;
}
