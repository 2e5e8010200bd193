#include "backgrounds/FeatureAnnouncement.h"

#include "platform/ProductLinks.h"

#include <QCoreApplication>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

// The product site's change log, from the shipped links, tagged as reached from the app.
std::optional<QUrl> changeLogAddress()
{
    auto address = ProductLinks::shipped().url(ProductLinks::Link::ChangeLog);
    if (!address || address->scheme() != u"https"_s)
        return std::nullopt;
    QUrlQuery query(*address);
    query.addQueryItem(u"utm_source"_s, u"macapp"_s);
    address->setQuery(query);
    return address;
}

} // namespace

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
        changeLogAddress(),
    };
    return announcement;
}

bool FeatureAnnouncement::isOffered(const std::optional<FeatureAnnouncement> &announcement, const QString &dismissedID)
{
    return announcement && announcement->id != dismissedID;
}
