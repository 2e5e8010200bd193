/*
 * Derives display names and iPhone display type sets from the artboard size presets. Names come
 * from the catalogue entry or are cut out of the label, and the two sets share one filter and are
 * built once each.
 */
#include "model/catalogs/ASCScreenshotDisplayTypeName.h"

#include "model/catalogs/ArtboardSizePreset.h"

// Falls back to the given label when the identifier is not listed or its entry has no display type
// name.
QString ascScreenshotDisplayTypeName(const ArtboardSizePreset &preset)
{
    // The name belongs to the display type, so a preset record made elsewhere is named by its identifier.
    if (const auto listed = ArtboardSizePreset::withID(preset.id); listed && listed->ascDisplayTypeName)
        return *listed->ascDisplayTypeName;
    return preset.label;
}

// "Phone for App Store (6.5 inch)" becomes "Phone 6.5 inch", and "Phone for App Store" becomes
// "Phone". A label without the phrase comes back whole.
QString ascDisplaySizeName(const ArtboardSizePreset &preset)
{
    // The labels read "<device> for App Store (<size>)" or "<device> for App Store".
    const QString store = QStringLiteral(" for App Store");
    const qsizetype at = preset.label.indexOf(store);
    if (at < 0)
        return preset.label;
    const QString device = preset.label.left(at);
    QString size = preset.label.mid(at + store.size()).trimmed();
    if (size.startsWith(QLatin1Char('(')) && size.endsWith(QLatin1Char(')')))
        size = size.mid(1, size.size() - 2).trimmed();
    return size.isEmpty() ? device : device + QLatin1Char(' ') + size;
}

namespace {

QSet<QString> iPhoneDisplayTypes(bool requiredOnly)
{
    QSet<QString> types;
    for (const auto &preset : ArtboardSizePreset::all()) {
        if (const auto type = preset.ascIPhoneDisplayType) {
            // Required types enter both sets and larger ones just the wider set, so the required
            // set is always contained in the other. With no default case, a new enumerator would
            // join neither until it is handled here.
            switch (*type) {
            case ArtboardSizePreset::IPhoneDisplayType::requiredMedium:
                types.insert(preset.id);
                break;
            case ArtboardSizePreset::IPhoneDisplayType::larger:
                if (!requiredOnly)
                    types.insert(preset.id);
                break;
            }
        }
    }
    return types;
}

} // namespace

const QSet<QString> &ascRequiredMediumIPhoneTypes()
{
    // Built on the first call; the returned reference stays valid, but later changes to the
    // presets would not show.
    static const QSet<QString> types = iPhoneDisplayTypes(true);
    return types;
}

const QSet<QString> &ascIPhoneDisplayTypes()
{
    static const QSet<QString> types = iPhoneDisplayTypes(false);
    return types;
}
