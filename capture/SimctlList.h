#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// One device entry of "simctl list devices -j"; identified by its UDID.
struct SimctlDevice {
    QString udid;
    bool isAvailable = false;
    std::optional<QString> availabilityError;
    QString state;
    QString name;
};

// The whole device listing: devices grouped by runtime identifier, in listing order.
struct SimctlList {
    std::vector<std::pair<QString, std::vector<SimctlDevice>>> devices;

    // The listing decoded as a whole, or the decoding error's description. Keys the
    // records do not name are ignored.
    [[nodiscard]] static std::optional<SimctlList> decode(const QByteArray &json, QString *error = nullptr);

    // Every device whose state is exactly "Booted", with its runtime identifier.
    [[nodiscard]] std::vector<std::pair<QString, SimctlDevice>> bootedDevices() const;
};
