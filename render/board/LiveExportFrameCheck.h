#pragma once

#include <QList>
#include <QString>
#include <QUuid>
#include <variant>

// What a look at the boards of an export found.
struct LiveExportFrameCheck {
    // Every board has a frame newer than its baseline.
    struct Ready {
        friend bool operator==(const Ready &, const Ready &) = default;
    };
    // The first board, in the order asked, that is not ready yet.
    struct Waiting {
        QString boardName;
        friend bool operator==(const Waiting &, const Waiting &) = default;
    };
    // The boards whose textures were rebuilt since their baseline, in the order asked.
    struct Stale {
        QList<QUuid> artboardIDs;
        friend bool operator==(const Stale &, const Stale &) = default;
    };
    // The UUID string of a board that is no longer registered.
    struct Missing {
        QString artboardID;
        friend bool operator==(const Missing &, const Missing &) = default;
    };

    std::variant<Ready, Waiting, Stale, Missing> value;
    friend bool operator==(const LiveExportFrameCheck &, const LiveExportFrameCheck &) = default;
};
