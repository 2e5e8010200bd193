#pragma once

#include <QUuid>

// One configured cloud translation model. Documents refer to it by identifier; the
// translation area owns the rest of its configuration.
struct CloudModelConfig {
    QUuid id;

    friend bool operator==(const CloudModelConfig &, const CloudModelConfig &) = default;
};
