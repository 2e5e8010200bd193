#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

// The product's web addresses (site, documentation, change log, community, legal pages,
// feedback), read from the shipped "links.json" so that no address is built into the code.
class ProductLinks
{
public:
    enum class Link {
        Website,
        Documentation,
        ChangeLog,
        CommunityChat,
        Forum,
        SourceRepository,
        IssueForm,
        FeedbackMail,
        EndUserAgreement,
        PrivacyPolicy,
        // The maker's page of templates, backgrounds and add-ons.
        TemplatesPage,
        // The help page on linking a folder of screenshots.
        LinkedFolderHelp,
        // The help page on callouts.
        CalloutsHelp,
    };

    // The key of a link in the file ("website", "privacyPolicy", …).
    [[nodiscard]] static QString key(Link link);

    // Reads a links file; an unreadable or malformed file gives no links.
    [[nodiscard]] static ProductLinks fromFile(const QString &path);
    // The shipped file, read once.
    [[nodiscard]] static const ProductLinks &shipped();

    // The address, when the file names one that parses as an absolute URL.
    [[nodiscard]] std::optional<QUrl> url(Link link) const;

private:
    QHash<QString, QString> m_addresses;
};
