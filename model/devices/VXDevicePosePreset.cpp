/*
 * Ties a pose preset to a live device and gives each kind its identifier, menu title and help
 * text. A device is compared in two stages, rotation first and then the hinge, and the hinge
 * counts just for presets that carry an angle. The untranslated names from toString feed the ids,
 * the reverse lookup and the hash, while title and helpText go through Qt's translation at each
 * call. The list in allKinds drives the reverse lookup, so a new kind has to be added there as
 * well as to the switches.
 */
#include "model/devices/VXDevicePosePreset.h"

#include <QCoreApplication>
#include <QHash>
#include <algorithm>
#include <cmath>

QString VXDevicePosePreset::id() const
{
    return VXDevicePoseCatalog::toString(family) + QLatin1Char('.') + toString(kind);
}

bool VXDevicePosePreset::matches(Float3 rotationEuler, std::optional<float> hingeAngleDeg) const
{
    // A NaN or infinite component can't describe a pose, so it is turned away before the
    // comparison.
    if (!std::isfinite(rotationEuler.x) || !std::isfinite(rotationEuler.y) || !std::isfinite(rotationEuler.z))
        return false;
    // The preset stores degrees and the device gives radians, so the preset is scaled first: 90
    // becomes about 1.5708.
    if (!VXDevicePoseCatalog::rotationsMatch(rotationDegrees * 0.017453292f, rotationEuler))
        return false;
    if (!hingeAngleDegrees)
        return true;
    // A device without a usable hinge angle counts as flat, so it can still match a preset of 180.
    float hinge = 180;
    if (hingeAngleDeg && std::isfinite(*hingeAngleDeg))
        hinge = *hingeAngleDeg < 0 ? 0 : std::min(*hingeAngleDeg, 180.0f);
    // Clamping comes before the tolerance test: a hinge of -5 becomes 0 and matches a closed
    // preset, and 90.05 matches 90, but 90.2 does not.
    return std::fabs(hinge - *hingeAngleDegrees) <= 0.1f;
}

const std::array<VXDevicePosePreset::Kind, 12> &VXDevicePosePreset::allKinds()
{
    // The array size is fixed, so it must grow with the enum; an entry left out while the size
    // grows would be filled with the zero value, which is front.
    static constexpr std::array<Kind, 12> kinds { Kind::front, Kind::portrait, Kind::landscape, Kind::quarterTurn,
        Kind::left, Kind::right, Kind::elevated, Kind::tilted, Kind::closed, Kind::seated, Kind::tent, Kind::book };
    return kinds;
}

// These spellings are part of id() and of what kindFromString accepts, so changing one breaks ids
// already stored elsewhere. A value outside the enum gives an empty string.
QString VXDevicePosePreset::toString(Kind kind)
{
    switch (kind) {
    case Kind::front:
        return QStringLiteral("front");
    case Kind::portrait:
        return QStringLiteral("portrait");
    case Kind::landscape:
        return QStringLiteral("landscape");
    case Kind::quarterTurn:
        return QStringLiteral("quarterTurn");
    case Kind::left:
        return QStringLiteral("left");
    case Kind::right:
        return QStringLiteral("right");
    case Kind::elevated:
        return QStringLiteral("elevated");
    case Kind::tilted:
        return QStringLiteral("tilted");
    case Kind::closed:
        return QStringLiteral("closed");
    case Kind::seated:
        return QStringLiteral("seated");
    case Kind::tent:
        return QStringLiteral("tent");
    case Kind::book:
        return QStringLiteral("book");
    }
    return {};
}

// Compares against toString of each listed kind, case included: "quarterTurn" is found, "Quarter
// Turn" gives nullopt.
std::optional<VXDevicePosePreset::Kind> VXDevicePosePreset::kindFromString(QStringView text)
{
    for (Kind kind : allKinds()) {
        if (text == toString(kind))
            return kind;
    }
    return std::nullopt;
}

QString VXDevicePosePreset::title(Kind kind)
{
    // The context string is half of the translation key, so renaming it detaches existing
    // translations.
    const auto tr = [](const char *text) { return QCoreApplication::translate("VXDevicePosePreset", text); };
    switch (kind) {
    case Kind::front:
        return tr("Front");
    case Kind::portrait:
        return tr("Portrait");
    case Kind::landscape:
        return tr("Landscape");
    case Kind::quarterTurn:
        return tr("Quarter Turn");
    case Kind::left:
        return tr("Three-quarter Left");
    case Kind::right:
        return tr("Three-quarter Right");
    case Kind::elevated:
        return tr("Elevated");
    case Kind::tilted:
        return tr("Tilted");
    case Kind::closed:
        return tr("Closed");
    case Kind::seated:
        return tr("Seated");
    case Kind::tent:
        return tr("Tent");
    case Kind::book:
        return tr("Book");
    }
    return {};
}

QString VXDevicePosePreset::helpText(Kind kind)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("VXDevicePosePreset", text); };
    switch (kind) {
    case Kind::front:
        return tr("Face the device toward you.");
    case Kind::portrait:
        return tr("Show the device upright in portrait.");
    case Kind::landscape:
        return tr("Show the device in landscape.");
    case Kind::quarterTurn:
        // Qt reads the source text as UTF-8, so the degree sign relies on a UTF-8 execution
        // character set.
        return tr("Turn the device 90\u00b0 from its front pose.");
    case Kind::left:
        return tr("Show an angled view from the left.");
    case Kind::right:
        return tr("Show an angled view from the right.");
    case Kind::elevated:
        return tr("Look down at the open laptop and keyboard.");
    case Kind::tilted:
        return tr("Tilt the watch to reveal the case and band.");
    case Kind::closed:
        return tr("Fold the device closed with its cover screen facing you.");
    case Kind::seated:
        return tr("Fold the device into a seated, laptop-like position.");
    case Kind::tent:
        return tr("Stand the folded device on two edges with its cover facing out.");
    case Kind::book:
        return tr("Partially fold the inner display like an open book.");
    }
    return {};
}

size_t qHash(VXDevicePosePreset::Kind kind, size_t seed)
{
    // Passing a QString picks Qt's own overload, so this doesn't call itself.
    return qHash(VXDevicePosePreset::toString(kind), seed);
}
