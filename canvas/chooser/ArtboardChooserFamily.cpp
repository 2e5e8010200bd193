/*
 * Builds the chooser's fixed table of device families, each with its sizes and their preset ids,
 * and answers lookups on it. The table is made on the first call of all() and shared from then on;
 * withID() hands out pointers into it. Its texts are translated during that first call, so a
 * translator installed later does not change them.
 */
#include "canvas/chooser/ArtboardChooserFamily.h"

#include "model/catalogs/ASCScreenshotDisplayTypeName.h"
#include "model/catalogs/ArtboardSizePreset.h"

#include <QCoreApplication>

namespace {

// Looks the text up in the "ArtboardChooser" translation context; a text without a translation
// comes back as written.
QString chooserText(const char *text)
{
    return QCoreApplication::translate("ArtboardChooser", text);
}

// The list order here is the order all() returns. The digits do not follow it: the second family
// has 5, the third 2. Entries are filled by position, so a new field or a swapped pair shifts what
// the others mean.
QList<ArtboardChooserFamily> makeChooserFamilies()
{
    using D = ArtboardHeroDevice;
    const auto t = chooserText;
    // The display facts are the size's first preset's, from the catalog.
    const auto size = [](QString title, std::optional<QString> detail, QStringList ids,
                          std::optional<D> hero = std::nullopt) {
        // `ids` has to be read before the return statement moves it away. value(0) copes with an
        // empty list, and a preset that is not found leaves the display facts at their defaults.
        const auto preset = ArtboardSizePreset::withID(ids.value(0));
        ArtboardChooserDisplay display;
        if (preset)
            display = { preset->displayDiagonal, preset->displayScale };
        return ArtboardChooserSize { std::move(title), std::move(detail), std::move(ids), std::move(display), hero };
    };
    return {
        { QStringLiteral("iphone"), t("iPhone"), QStringLiteral("iphone"), QLatin1Char('1'),
            { size(t("iPhone for App Store (Medium)"), t("6.1\u2033 and 6.3\u2033 displays"),
                  { QStringLiteral("app_store_iphone_medium"), QStringLiteral("app_store_iphone_medium_landscape") }),
                size(t("iPhone for App Store (Large)"), t("6.7\u2033 and 6.9\u2033 displays"),
                    { QStringLiteral("app_store_iphone"), QStringLiteral("app_store_iphone_landscape") }),
                size(t("iPhone for App Store (6.5-inch)"), t("Earlier Pro Max models"),
                    { QStringLiteral("app_store_iphone_6_5"), QStringLiteral("app_store_iphone_6_5_landscape") }) },
            D::phone },
        { QStringLiteral("watch"), t("Apple Watch"), QStringLiteral("applewatch"), QLatin1Char('5'),
            { size(t("Apple Watch for App Store"), t("One size covers every watch"),
                { QStringLiteral("app_store_apple_watch") }) },
            D::watch },
        { QStringLiteral("duo"), t("iPhone Duo"), QStringLiteral("rectangle.portrait.split.2x1"), QLatin1Char('2'),
            { size(t("iPhone Duo for App Store (Open)"), t("Inner display, unfolded"),
                  { QStringLiteral("app_store_iphone_duo"), QStringLiteral("app_store_iphone_duo_landscape") }),
                size(t("iPhone Duo for App Store (Closed)"), t("Cover display, folded shut"),
                    { QStringLiteral("app_store_iphone_duo_closed"),
                        QStringLiteral("app_store_iphone_duo_closed_landscape") },
                    D::foldableClosed) },
            D::foldable },
        { QStringLiteral("vision"), t("Apple Vision Pro"), QStringLiteral("visionpro"), QLatin1Char('6'),
            { size(t("Apple Vision Pro for App Store"), std::nullopt, { QStringLiteral("app_store_visionos") }) },
            D::headset },
        { QStringLiteral("ipad"), t("iPad"), QStringLiteral("ipad"), QLatin1Char('3'),
            { size(t("iPad for App Store"), std::nullopt,
                { QStringLiteral("app_store_ipad"), QStringLiteral("app_store_ipad_landscape") }) },
            D::tablet },
        { QStringLiteral("tv"), t("Apple TV"), QStringLiteral("appletv"), QLatin1Char('7'),
            { size(t("Apple TV for App Store"), std::nullopt, { QStringLiteral("app_store_apple_tv") }) },
            D::television },
        { QStringLiteral("mac"), t("Mac"), QStringLiteral("macbook"), QLatin1Char('4'),
            { size(t("Mac for App Store"), std::nullopt, { QStringLiteral("app_store_mac") }) }, D::laptop },
        { QStringLiteral("android"), t("Android"), QStringLiteral("smartphone"), QLatin1Char('8'),
            { size(t("Android for Google Play"), std::nullopt, { QStringLiteral("google_play_store") }) }, D::android },
    };
}

} // namespace

bool isHandHeld(ArtboardHeroDevice device)
{
    switch (device) {
    case ArtboardHeroDevice::phone:
    case ArtboardHeroDevice::android:
    case ArtboardHeroDevice::foldable:
    case ArtboardHeroDevice::foldableClosed:
    case ArtboardHeroDevice::tablet:
        return true;
    // Watch, headset, television and laptop end up here, and so does a device added later until it
    // is listed above.
    default:
        return false;
    }
}

bool ArtboardChooserSize::isRequired() const
{
    const QSet<QString> &required = ascRequiredMediumIPhoneTypes();
    // One required preset is enough to mark the whole size, so a portrait and landscape pair
    // counts as soon as either is in the set. A size without presets is not required.
    return std::any_of(presetIDs.begin(), presetIDs.end(), [&](const QString &id) { return required.contains(id); });
}

const QList<ArtboardChooserFamily> &ArtboardChooserFamily::all()
{
    // Initialised once, even when several threads make the first call, and not changed afterwards.
    // That keeps the pointers from withID() valid until the program's static objects are
    // destroyed.
    static const QList<ArtboardChooserFamily> families = makeChooserFamilies();
    return families;
}

// The id must match exactly, including case. The caller does not own the result and has to handle
// null for an unknown id.
const ArtboardChooserFamily *ArtboardChooserFamily::withID(const QString &id)
{
    for (const auto &family : all()) {
        if (family.id == id)
            return &family;
    }
    return nullptr;
}

QStringList ArtboardChooserFamily::allPresetIDs() const
{
    QStringList ids;
    // Keeps the table's order, size by size: for the iPhone family the medium pair comes first,
    // then the large one, then the 6.5-inch one. Repeats would not be removed.
    for (const auto &size : sizes)
        ids += size.presetIDs;
    return ids;
}

ArtboardHeroDevice ArtboardChooserFamily::heroFor(const ArtboardChooserSize *size) const
{
    // A size's own device wins over the family's. The closed iPhone Duo size gives foldableClosed,
    // while the open one, or no size at all, gives the family's foldable.
    return size && size->hero ? *size->hero : hero;
}
