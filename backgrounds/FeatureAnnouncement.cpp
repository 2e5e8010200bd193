#include "backgrounds/FeatureAnnouncement.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

const std::optional<FeatureAnnouncement> &FeatureAnnouncement::current()
{
    static const std::optional<FeatureAnnouncement> announcement = FeatureAnnouncement {
        u"shapes-2026"_s,
        //: What's New popover title, announcing that rectangles and ellipses can be added to artboards
        QCoreApplication::translate("FeatureAnnouncement", "Add shapes to your artboards"),
        //: What's New popover body, announcing that rectangles and ellipses can be added to artboards from the Shapes
        //: tab
        QCoreApplication::translate("FeatureAnnouncement",
            "Open the new Shapes tab to add rectangles and ellipses, then drag the handles on the canvas to size "
            "them. Fill, border, corner radius and opacity are all yours to set."),
        u"square.on.circle"_s,
        u"WhatsNew"_s,
        QUrl(u"https://glimmet.app/changelog?utm_source=macapp"_s),
    };
    return announcement;
}

bool FeatureAnnouncement::isOffered(const std::optional<FeatureAnnouncement> &announcement, const QString &dismissedID)
{
    return announcement && announcement->id != dismissedID;
}
