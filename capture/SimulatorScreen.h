#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

// One display of a booted simulated device, as "simctl io <udid> enumerate" lists it.
struct SimulatorScreen {
    std::optional<qint64> screenID;
    QString name;
    // Never empty.
    QString deviceName;
    std::optional<QString> uniqueID;
    // For example "Integrated"; empty when the listing has none.
    QString type;
    // Width and height, both above 0.
    std::pair<qint64, qint64> pixelSize;

    friend bool operator==(const SimulatorScreen &, const SimulatorScreen &) = default;

    // The screens of the listing, in the order their blocks end.
    [[nodiscard]] static std::vector<SimulatorScreen> parse(const QString &enumerateOutput);
    // The parsed screens of type "Integrated" (any case), in order.
    [[nodiscard]] static std::vector<SimulatorScreen> integratedScreens(const QString &enumerateOutput);
    // True when no colour component of any pixel exceeds the threshold; none when the file
    // is not a readable image.
    [[nodiscard]] static std::optional<bool> isAllDark(const QString &imagePath, int threshold);
    // Of the screens that are not dark, the largest by area; the earliest among equals.
    [[nodiscard]] static std::optional<SimulatorScreen> largestNonDark(
        const std::vector<std::pair<SimulatorScreen, bool>> &screens);

    [[nodiscard]] static bool isBlockHeader(const QString &trimmedLine);
    [[nodiscard]] static std::optional<std::pair<qint64, qint64>> parsePixelSize(const QString &value);
};
