/*
 * Writes JSON text to a temporary file, loads it with `ProductLinks::fromFile` and checks which
 * links come back set. Values that are not absolute addresses, and files that cannot be read as an
 * object, must leave links unset and not fail the load. The last test looks at the shipped file
 * instead.
 */
#include "platform/ProductLinks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Link = ProductLinks::Link;

QString write(const QTemporaryDir &dir, const QByteArray &bytes)
{
    // The name is fixed, so a second call in the same directory overwrites the first file; callers
    // load one before writing the next.
    const QString path = dir.filePath(u"links.json"_s);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST(ProductLinks, ReadsAbsoluteAddressesAndIgnoresTheRest)
{
    QTemporaryDir dir;
    const auto links = ProductLinks::fromFile(write(dir, R"({
        "website": "https://glimmet.example/",
        "forum": "not a url with spaces",
        "changeLog": "/relative/path",
        "documentation": 42,
        "feedbackMail": "mailto:feedback@glimmet.example"
    })"));
    EXPECT_EQ(links.url(Link::Website), QUrl(u"https://glimmet.example/"_s));
    EXPECT_EQ(links.url(Link::FeedbackMail), QUrl(u"mailto:feedback@glimmet.example"_s));
    EXPECT_FALSE(links.url(Link::Forum));
    EXPECT_FALSE(links.url(Link::ChangeLog));
    EXPECT_FALSE(links.url(Link::Documentation));
    // This key is absent from the file, while the three before it are present with unusable
    // values.
    EXPECT_FALSE(links.url(Link::PrivacyPolicy));
}

TEST(ProductLinks, AMissingOrMalformedFileGivesNoLinks)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ProductLinks::fromFile(dir.filePath(u"absent.json"_s)).url(Link::Website));
    EXPECT_FALSE(ProductLinks::fromFile(write(dir, "{ \"website\": ")).url(Link::Website));
    EXPECT_FALSE(ProductLinks::fromFile(write(dir, "[\"https://glimmet.example/\"]")).url(Link::Website));
}

TEST(ProductLinks, TheShippedFileNamesEveryLink)
{
    // The list is written by hand, so a new `Link` is checked only once it is added here.
    for (const Link link : { Link::Website, Link::Documentation, Link::ChangeLog, Link::CommunityChat, Link::Forum,
             Link::SourceRepository, Link::IssueForm, Link::FeedbackMail, Link::EndUserAgreement, Link::PrivacyPolicy,
             Link::TemplatesPage, Link::LinkedFolderHelp, Link::CalloutsHelp })
        EXPECT_TRUE(ProductLinks::shipped().url(link)) << ProductLinks::key(link).toStdString();
}

} // namespace
