#pragma once

#include <QMetaType>
#include <QString>

// A booted iOS Simulator as the scanner announces it.
struct SimulatorInfo {
    // The simulator's UDID.
    QString id;
    QString name;

    friend bool operator==(const SimulatorInfo &, const SimulatorInfo &) = default;
};

Q_DECLARE_METATYPE(SimulatorInfo)
