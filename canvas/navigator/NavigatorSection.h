#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class VXArtboard;

// One section of the frame navigator: a size group of a device family ("iphone/<group>"),
// or the bare family key of an empty Header or Search Results placeholder.
struct NavigatorSection {
    QString id;
    QString family;
    std::optional<QString> group;
    QString title;
    std::optional<QString> detail;
    friend bool operator==(const NavigatorSection &, const NavigatorSection &) = default;

    using Artboards = std::vector<std::shared_ptr<VXArtboard>>;

    // The twelve family keys in list order.
    [[nodiscard]] static const QStringList &familyOrder();
    // Families whose presence brings the Header and Search Results placeholders.
    [[nodiscard]] static bool isAppStoreFamily(const QString &familyKey);

    // The list's sections for the view model's artboards (base artboards only count).
    [[nodiscard]] static std::vector<NavigatorSection> sections(const Artboards &artboards);
    [[nodiscard]] static std::vector<NavigatorSection> sections(const QString &familyKey, const Artboards &bases);
    // "1,290 × 2,796 px", "Mixed sizes", ...; none without artboards.
    [[nodiscard]] static std::optional<QString> detailFor(const Artboards &groupArtboards);
    // The grouped pixel size, with App Store Connect's verdict for an iPhone preset.
    [[nodiscard]] static QString sizeDetail(const VXArtboard &artboard);
    // Every section the artboard is listed in: two for universal artwork.
    [[nodiscard]] static QStringList sectionIDs(const VXArtboard &artboard);
};
