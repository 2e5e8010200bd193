/*
 * Maps the inspector's sections to their tab lists, identity, shown title and symbol name. The
 * lists are function-local statics handed out by const reference, so they are built on first use
 * and no caller owns them. Most of the text starts from rawValue: fromRawValue searches allCases
 * by it, and title falls back to it where no other text is set.
 */
#include "canvas/VXDetailSection.h"

#include <QCoreApplication>

const QList<VXDetailSection> &VXDetailSections::allCases()
{
    static const QList<VXDetailSection> all { VXDetailSection::basics, VXDetailSection::transform,
        VXDetailSection::appearance, VXDetailSection::text, VXDetailSection::images, VXDetailSection::shapes,
        VXDetailSection::exportSection };
    return all;
}

const QList<VXDetailSection> &VXDetailSections::artboardTabs()
{
    static const QList<VXDetailSection> tabs { VXDetailSection::basics, VXDetailSection::transform,
        VXDetailSection::appearance, VXDetailSection::text, VXDetailSection::images, VXDetailSection::shapes };
    return tabs;
}

const QList<VXDetailSection> &VXDetailSections::variantTabs()
{
    // Without basics the positions shift by one: transform is at 0 here but at 1 in artboardTabs,
    // so its number key from VXShortcuts::inspectorTabShortcut differs between the two lists.
    static const QList<VXDetailSection> tabs { VXDetailSection::transform, VXDetailSection::appearance,
        VXDetailSection::text, VXDetailSection::images, VXDetailSection::shapes };
    return tabs;
}

QString VXDetailSections::rawValue(VXDetailSection section)
{
    switch (section) {
    case VXDetailSection::basics:
        return QStringLiteral("Basics");
    case VXDetailSection::transform:
        return QStringLiteral("Devices");
    case VXDetailSection::appearance:
        return QStringLiteral("Appearance");
    case VXDetailSection::text:
        return QStringLiteral("Text");
    case VXDetailSection::images:
        return QStringLiteral("Images");
    case VXDetailSection::shapes:
        return QStringLiteral("Shapes");
    case VXDetailSection::exportSection:
        return QStringLiteral("Export");
    }
    // Reached only by a value outside the enumerators, which gives a null QString.
    return {};
}

std::optional<VXDetailSection> VXDetailSections::fromRawValue(QStringView rawValue)
{
    // A section left out of allCases could not be found here, even if rawValue knows it.
    for (VXDetailSection section : allCases()) {
        // The parameter hides the function of the same name, so the call needs its qualifier.
        // "Devices" gives transform, while "transform" and the title "Background" match nothing.
        if (VXDetailSections::rawValue(section) == rawValue)
            return section;
    }
    return std::nullopt;
}

QString VXDetailSections::title(VXDetailSection section)
{
    switch (section) {
    case VXDetailSection::appearance:
        return QStringLiteral("Background");
    case VXDetailSection::shapes:
        //: Inspector section for shapes drawn on the artboard
        return QCoreApplication::translate("VXDetailSection", "Shapes");
    // These sections show their identity as the label, so changing such a raw value changes both.
    default:
        return rawValue(section);
    }
}

QString VXDetailSections::symbolName(VXDetailSection section)
{
    switch (section) {
    case VXDetailSection::basics:
        return QStringLiteral("pencil.tip");
    case VXDetailSection::transform:
        return QStringLiteral("iphone.sizes");
    case VXDetailSection::appearance:
        return QStringLiteral("paintpalette.fill");
    case VXDetailSection::text:
        return QStringLiteral("textformat");
    case VXDetailSection::images:
        return QStringLiteral("photo.badge.plus.fill");
    case VXDetailSection::shapes:
        return QStringLiteral("square.on.circle");
    case VXDetailSection::exportSection:
        return QStringLiteral("square.and.arrow.up.fill");
    }
    return {};
}
