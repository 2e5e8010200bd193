#pragma once

#include <QString>
#include <memory>
#include <vector>

class VXArtboard;

// One row of artboards that a block can be copied to: a screenshot group, titled.
struct BlockCopyGroup {
    // The group key.
    QString id;
    QString displayName;
    std::vector<std::shared_ptr<VXArtboard>> artboards;
};
