#pragma once

#include <QUuid>

// One device of one artboard.
struct DeviceSelection {
    QUuid artboardID;
    QUuid modelID;

    friend bool operator==(const DeviceSelection &, const DeviceSelection &) = default;
};
