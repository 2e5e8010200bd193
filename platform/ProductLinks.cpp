/*
 * Loads a JSON object of names and addresses into a table and answers a link with a checked URL.
 * Loading keeps every string entry, known or not; an address is judged only when url() looks it up
 * through key().
 */
#include "platform/ProductLinks.h"

#include "platform/FileLocations.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

QString ProductLinks::key(Link link)
{
    switch (link) {
    case Link::Website:
        return QStringLiteral("website");
    case Link::Documentation:
        return QStringLiteral("documentation");
    case Link::ChangeLog:
        return QStringLiteral("changeLog");
    case Link::CommunityChat:
        return QStringLiteral("communityChat");
    case Link::Forum:
        return QStringLiteral("forum");
    case Link::SourceRepository:
        return QStringLiteral("sourceRepository");
    case Link::IssueForm:
        return QStringLiteral("issueForm");
    case Link::FeedbackMail:
        return QStringLiteral("feedbackMail");
    case Link::EndUserAgreement:
        return QStringLiteral("endUserAgreement");
    case Link::PrivacyPolicy:
        return QStringLiteral("privacyPolicy");
    case Link::TemplatesPage:
        return QStringLiteral("templatesPage");
    case Link::LinkedFolderHelp:
        return QStringLiteral("linkedFolderHelp");
    case Link::CalloutsHelp:
        return QStringLiteral("calloutsHelp");
    }
    return {};
}

ProductLinks ProductLinks::fromFile(const QString &path)
{
    ProductLinks links;
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return links;
    // At most 1 MiB (1,048,576 bytes) is read. JSON cut off in the middle parses to a null
    // document, whose object is empty, so the result then has no links.
    const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20));
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            links.m_addresses.insert(it.key(), it.value().toString());
    }
    return links;
}

const ProductLinks &ProductLinks::shipped()
{
    // The static is filled on the first call, so a change to the file shows only after a restart.
    static const ProductLinks links = fromFile(FileLocations::resourcePath(QStringLiteral("links.json")));
    return links;
}

std::optional<QUrl> ProductLinks::url(Link link) const
{
    const QString address = m_addresses.value(key(link)).trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Strict parsing refuses a malformed address instead of repairing it. One without a scheme,
    // such as "docs/index.html", parses but is relative, so it is refused below.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}
