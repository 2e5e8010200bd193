#pragma once

#include "model/templates/VXTemplate.h"
#include "model/templates/VXTemplateSet.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

struct VXTemplateCatalog;
class VXArtboard;

// Which templates the library offers by where they come from.
enum class TemplateSourceFilter { all, included, myTemplates };
// Which templates the library offers by the device their size presets are for.
enum class DeviceTypeFilter { all, iphone, ipad, mac, appleTV, android };

namespace TemplateFilters {

[[nodiscard]] const QList<TemplateSourceFilter> &allSourceFilters();
[[nodiscard]] QString title(TemplateSourceFilter filter);
[[nodiscard]] std::optional<TemplateSourceFilter> sourceFilterFromRawValue(QStringView rawValue);

[[nodiscard]] const QList<DeviceTypeFilter> &allDeviceTypes();
[[nodiscard]] QString title(DeviceTypeFilter filter);
[[nodiscard]] QString symbolName(DeviceTypeFilter filter);
[[nodiscard]] QSet<QString> sizePresetIDs(DeviceTypeFilter filter);
[[nodiscard]] std::optional<DeviceTypeFilter> deviceTypeFromRawValue(QStringView rawValue);
// The first device type holding the preset; all for a preset of none.
[[nodiscard]] DeviceTypeFilter forSizePresetID(const QString &sizePresetID);

[[nodiscard]] bool matchesSourceFilter(const VXTemplate &templ, TemplateSourceFilter filter);
// Fits every selected artboard (document order) and the device filter.
[[nodiscard]] bool fitsSelectionAndDevice(
    const VXTemplate &templ, const std::vector<std::shared_ptr<VXArtboard>> &selected, DeviceTypeFilter device);
// User templates first, then higher weight, then label (localized, case-insensitive).
[[nodiscard]] bool isOrderedBefore(const VXTemplate &a, const VXTemplate &b);
[[nodiscard]] bool isSetOrderedBefore(const VXTemplateSet &a, const VXTemplateSet &b);

} // namespace TemplateFilters

// What the template library shows: the sets with something to show, each set's shown
// templates in its item order, and the shown templates no shown set claims.
struct TemplateDerivations {
    std::vector<VXTemplateSet> filteredSets;
    QHash<QString, std::vector<VXTemplate>> templatesBySetID;
    std::vector<VXTemplate> standaloneTemplates;

    friend bool operator==(const TemplateDerivations &, const TemplateDerivations &) = default;

    [[nodiscard]] static TemplateDerivations derive(const VXTemplateCatalog &catalog,
        const std::vector<std::shared_ptr<VXArtboard>> &selected, DeviceTypeFilter device, TemplateSourceFilter source);
};
