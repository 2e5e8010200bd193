/*
 * Holds the one announcement the app currently offers, built on first use and returned by
 * reference from then on.
 */
#include "app/studio/FeatureAnnouncement.h"

#include <QCoreApplication>

const std::optional<WhatsNewPopover::Announcement> &FeatureAnnouncement::current()
{
    // The texts are translated once, when this first runs, so a translator has to be installed
    // before the first call.
    static const std::optional<WhatsNewPopover::Announcement> announcement = WhatsNewPopover::Announcement {
        QStringLiteral("shapes-2026"),
        QCoreApplication::translate("FeatureAnnouncement", "Add shapes to your artboards"),
        QCoreApplication::translate("FeatureAnnouncement",
            "Open the new Shapes tab to add rectangles and ellipses, then drag the handles on the canvas to size them. "
            "Fill, border, corner radius and opacity are all yours to set."),
        QStringLiteral("WhatsNew"),
        QStringLiteral("square.on.circle"),
        std::nullopt,
    };
    return announcement;
}
