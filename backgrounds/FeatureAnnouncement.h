#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The one What's New item offered after an update, until the user dismisses it.
struct FeatureAnnouncement {
    // A dismissal is remembered by this value.
    QString id;
    QString title;
    QString message;
    // A symbol shown when there is no asset image.
    std::optional<QString> systemImage;
    // An image among the application's resources, preferred over the symbol.
    std::optional<QString> assetImage;
    std::optional<QUrl> learnMoreURL;

    friend bool operator==(const FeatureAnnouncement &, const FeatureAnnouncement &) = default;

    // The announcement of this release (shape layers), localized on first use.
    static const std::optional<FeatureAnnouncement> &current();
    // Whether `announcement` is offered given the id the user dismissed last.
    static bool isOffered(const std::optional<FeatureAnnouncement> &announcement, const QString &dismissedID);
};
