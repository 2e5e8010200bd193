#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The device the chooser's hero draws for a size.
enum class ArtboardHeroDevice {
    phone,
    android,
    foldable,
    tablet,
    watch,
    laptop,
    television,
    headset,
    custom,
    foldableClosed
};

// Hand-held devices turn on their side for a landscape size.
[[nodiscard]] bool isHandHeld(ArtboardHeroDevice device);

// Facts about a size's physical display that the hero shows.
struct ArtboardChooserDisplay {
    std::optional<QString> diagonal;
    std::optional<qint64> scale;
    friend bool operator==(const ArtboardChooserDisplay &, const ArtboardChooserDisplay &) = default;
};

// One App Store screenshot size of a family; it names catalog presets, portrait first.
struct ArtboardChooserSize {
    QString title;
    std::optional<QString> detail;
    QStringList presetIDs;
    ArtboardChooserDisplay display;
    std::optional<ArtboardHeroDevice> hero;

    [[nodiscard]] QString id() const { return presetIDs.value(0); }
    // App Store Connect requires one of its presets.
    [[nodiscard]] bool isRequired() const;
};

// One device family of the chooser's device list.
struct ArtboardChooserFamily {
    QString id;
    QString title;
    QString symbol;
    QChar shortcut;
    QList<ArtboardChooserSize> sizes;
    ArtboardHeroDevice hero = ArtboardHeroDevice::phone;

    // The eight families, in tile order; built once.
    [[nodiscard]] static const QList<ArtboardChooserFamily> &all();
    [[nodiscard]] static const ArtboardChooserFamily *withID(const QString &id);
    [[nodiscard]] QStringList allPresetIDs() const;
    // The size's own device, else the family's.
    [[nodiscard]] ArtboardHeroDevice heroFor(const ArtboardChooserSize *size) const;
};
