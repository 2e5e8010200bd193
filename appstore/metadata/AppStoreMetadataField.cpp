/*
 * Ties each field to its raw name, length limit, interface strings and the entry member that holds
 * its text. The switches have no default label, so a compiler that warns about unhandled
 * enumerators can point to them when a field is added; the return after each one covers values
 * outside the enum. The reverse lookup goes through the same raw names, so the two directions
 * cannot drift apart.
 */
#include "appstore/metadata/AppStoreMetadataField.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

namespace AppStoreMetadataFields {

QString rawValue(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return QStringLiteral("promotional");
    case AppStoreMetadataField::description:
        return QStringLiteral("description");
    case AppStoreMetadataField::whatsNew:
        return QStringLiteral("whatsNew");
    }
    return {};
}

// Compares exact names, so "whatsNew" gives a field while "whatsnew" and the empty string give
// none. A field left out of `all` would not be found.
std::optional<AppStoreMetadataField> fromRawValue(const QString &raw)
{
    for (const AppStoreMetadataField field : all) {
        if (rawValue(field) == raw)
            return field;
    }
    return std::nullopt;
}

int limit(AppStoreMetadataField field)
{
    // The help texts spell these numbers out, so a change here has to be made there as well.
    return field == AppStoreMetadataField::promotional ? 170 : 4000;
}

QString title(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return QCoreApplication::translate("AppStoreMetadataField", "Promotional Text");
    case AppStoreMetadataField::description:
        return QCoreApplication::translate("AppStoreMetadataField", "Description");
    case AppStoreMetadataField::whatsNew:
        return QCoreApplication::translate("AppStoreMetadataField", "What’s New");
    }
    return {};
}

QString placeholder(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return QCoreApplication::translate("AppStoreMetadataField", "Enter text to promote your app");
    case AppStoreMetadataField::description:
        return QCoreApplication::translate("AppStoreMetadataField", "Describe your app and its features");
    case AppStoreMetadataField::whatsNew:
        return QCoreApplication::translate("AppStoreMetadataField", "What’s new in this version?");
    }
    return {};
}

QString helpText(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return QCoreApplication::translate("AppStoreMetadataField",
            "Optional short message shown above your description on the App Store. Up to 170 characters.");
    case AppStoreMetadataField::description:
        return QCoreApplication::translate(
            "AppStoreMetadataField", "Describe your app and its features. Up to 4,000 characters.");
    case AppStoreMetadataField::whatsNew:
        return QCoreApplication::translate("AppStoreMetadataField",
            "Shown with your latest update in the What’s New section. Summarize changes. Up to 4000 characters.");
    }
    return {};
}

QString AppStoreMetadataEntry::*member(AppStoreMetadataField field)
{
    switch (field) {
    case AppStoreMetadataField::promotional:
        return &AppStoreMetadataEntry::promotionalText;
    case AppStoreMetadataField::description:
        return &AppStoreMetadataEntry::description;
    case AppStoreMetadataField::whatsNew:
        return &AppStoreMetadataEntry::whatsNew;
    }
    // A member pointer is dereferenced straight away by text(), so even an out-of-range value
    // needs a real member to point to.
    return &AppStoreMetadataEntry::description;
}

int characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // toNextBoundary() answers the new position, or -1 past the end, so each step is one cluster:
    // "e" followed by U+0301 is two UTF-16 units but counts as 1.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace AppStoreMetadataFields
