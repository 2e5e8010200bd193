/*
 * Describes font faces and finds fallback families through fontconfig, and registers font files
 * with Qt for this process. Registrations and fallback orders are process-wide, each guarded by
 * its own mutex; preparing a family in the background fills the same cache that the fallback
 * lookup reads. Faces from a file and faces from the system pass through one conversion from
 * fontconfig patterns to descriptors.
 */
#include "platform/gui/FontSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <array>
#include <atomic>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <utility>

namespace {

std::mutex registeredMutex;
QSet<QString> registeredPaths;
std::atomic<quint64> registrations { 0 };

// Fontconfig's order of the installed fonts for a family, read once per family and kept
// for the life of the process.
std::mutex fallbackMutex;
// The sets are never freed or replaced once inserted, so a pointer taken from here stays usable
// after the lock is released. A null order is kept too, and a failed sort is not tried again.
QHash<QString, FcFontSet *> fallbackOrders;

FcFontSet *fallbackOrder(const QString &family)
{
    // Held during the sort as well, so that two threads never sort for the same family; a caller
    // asking for another family waits meanwhile.
    const std::lock_guard lock(fallbackMutex);
    if (const auto found = fallbackOrders.constFind(family); found != fallbackOrders.cend())
        return *found;
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.toUtf8().constData()));
    // The configuration's rules and then the defaults have to be filled in before a pattern is
    // sorted against.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps fonts that add no characters beyond those before them. Trimmed, the list could
    // lose the one font that holds a whole text which earlier fonts cover only between them.
    FcFontSet *order = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    fallbackOrders.insert(family, order);
    return order;
}

std::optional<QString> patternString(FcPattern *pattern, const char *object)
{
    FcChar8 *value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return std::nullopt;
    // The text belongs to the pattern; this copy outlives it, so callers may destroy the set
    // afterwards.
    return QString::fromUtf8(reinterpret_cast<const char *>(value));
}

FontDescriptor descriptorOf(FcPattern *pattern)
{
    FontDescriptor descriptor;
    descriptor.family = patternString(pattern, FC_FAMILY);
    descriptor.postScriptName = patternString(pattern, FC_POSTSCRIPT_NAME);
    descriptor.faceName = patternString(pattern, FC_STYLE);
    double weight = 0;
    // A variable font's own entry holds a weight range, which reads as no weight.
    if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
        descriptor.weight = FontSystem::normalisedWeight(weight);
    int slant = FC_SLANT_ROMAN;
    // Oblique counts as italic too, and a face that states no slant counts as upright.
    if (FcPatternGetInteger(pattern, FC_SLANT, 0, &slant) == FcResultMatch && slant != FC_SLANT_ROMAN)
        descriptor.symbolicTraits |= FontDescriptor::italicTrait;
    return descriptor;
}

std::vector<FontDescriptor> descriptorsOf(const FcFontSet *set)
{
    std::vector<FontDescriptor> result;
    if (!set)
        return result;
    result.reserve(std::size_t(set->nfont));
    for (int i = 0; i < set->nfont; ++i)
        result.push_back(descriptorOf(set->fonts[i]));
    return result;
}

} // namespace

std::optional<FontSystem::RegistrationError> FontSystem::registerFontFile(const QString &path)
{
    // Links are resolved, so two paths to one file count as one; a path that does not exist gives
    // an empty string.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        return RegistrationError::Unreadable;
    // Covers the check, the adding and the remembering, so two threads cannot add one file twice.
    // A file that fails is not remembered and may be tried again.
    std::lock_guard lock(registeredMutex);
    if (registeredPaths.contains(canonical))
        return RegistrationError::AlreadyRegistered;
    if (QFontDatabase::addApplicationFont(canonical) < 0)
        return RegistrationError::Unreadable;
    registeredPaths.insert(canonical);
    // Raised after the font is in Qt's database, so whoever sees the new count can already resolve
    // the font.
    registrations.fetch_add(1);
    return std::nullopt;
}

quint64 FontSystem::registrationCount()
{
    return registrations.load();
}

std::vector<FontDescriptor> FontSystem::descriptorsOfFile(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    FcFontSet *set = FcFontSetCreate();
    if (!set)
        return {};
    // Index -1 asks for every face and named instance the file holds.
    FcFreeTypeQueryAll(reinterpret_cast<const FcChar8 *>(file.constData()), -1, nullptr, nullptr, set);
    std::vector<FontDescriptor> result = descriptorsOf(set);
    FcFontSetDestroy(set);
    return result;
}

std::vector<FontDescriptor> FontSystem::allAvailableDescriptors()
{
    FcPattern *pattern = FcPatternCreate();
    // The listed patterns hold just these properties. One that descriptorOf reads but that is
    // missing here would be absent from each descriptor.
    FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_POSTSCRIPT_NAME, FC_STYLE, FC_WEIGHT, FC_SLANT, nullptr);
    std::vector<FontDescriptor> result;
    if (pattern && objects) {
        // The current configuration also holds the files registered through Qt.
        FcFontSet *set = FcFontList(nullptr, pattern, objects);
        result = descriptorsOf(set);
        if (set)
            FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return result;
}

std::optional<QString> FontSystem::fallbackFamily(const QString &family, const QString &text)
{
    const FcFontSet *order = fallbackOrder(family);
    // Empty text is refused because every font would hold all of its characters, and the first
    // would win.
    if (!order || text.isEmpty())
        return std::nullopt;
    // Whole code points: U+1F600 takes two QChars but is looked up as one character.
    const QList<uint> characters = text.toUcs4();
    for (int i = 0; i < order->nfont; ++i) {
        FcCharSet *charset = nullptr;
        if (FcPatternGetCharSet(order->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch)
            continue;
        const bool holdsAll = std::all_of(
            characters.begin(), characters.end(), [&](uint character) { return FcCharSetHasChar(charset, character); });
        if (holdsAll) {
            // A font without a family name cannot be named to Qt, so the search goes on.
            if (auto name = patternString(order->fonts[i], FC_FAMILY))
                return name;
        }
    }
    return std::nullopt;
}

void FontSystem::prepareFallbackFamilies(const QString &family)
{
    {
        // This lock ends before the task is queued. Two quick calls may queue two tasks, but the
        // second finds the order in the cache.
        const std::lock_guard lock(fallbackMutex);
        if (fallbackOrders.contains(family))
            return;
    }
    QThreadPool::globalInstance()->start([family] { fallbackOrder(family); });
}

double FontSystem::normalisedWeight(double fontconfigWeight)
{
    // OpenType weight classes and the normalised weights of the named weights.
    static constexpr std::array<std::pair<double, double>, 9> table { { { 100, -0.8 }, { 200, -0.6 }, { 300, -0.4 },
        { 400, 0.0 }, { 500, 0.23 }, { 600, 0.3 }, { 700, 0.4 }, { 800, 0.56 }, { 900, 0.62 } } };
    const double openType = FcWeightToOpenTypeDouble(fontconfigWeight);
    if (openType < 0) // outside fontconfig's scale
        return 0;
    if (openType <= table.front().first)
        return table.front().second;
    // Interpolates between the neighbouring entries: 650 lies halfway from 600 to 700, giving 0.3
    // + 0.1 * 50 / 100 = 0.35. The early return above ensures that an entry i - 1 lies below the
    // weight.
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (openType <= table[i].first) {
            const auto [x0, y0] = table[i - 1];
            const auto [x1, y1] = table[i];
            return y0 + (y1 - y0) * (openType - x0) / (x1 - x0);
        }
    }
    // Weights above 900 stay at 0.62.
    return table.back().second;
}
