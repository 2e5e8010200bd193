#pragma once

#include <QSet>
#include <QString>
#include <optional>
#include <utility>

// One snapshot of the capture chain: document, simulator tools, booted device, host
// application and window, attachment and panel.
struct CaptureToolHealth {
    enum class Status { ready, waiting, needsAttention };

    std::optional<QString> discoveryError;
    bool hasProject = false;
    QSet<QString> bootedDeviceIDs;
    bool simulatorFilesAccessible = true;
    QString hostName;
    bool hostRunning = false;
    qint64 hostWindowCount = 0;
    bool windowScanAvailable = false;
    bool hostFrontmost = false;
    std::optional<QString> currentDeviceID;
    bool isAttached = false;
    bool panelExists = false;
    bool panelVisible = false;
    bool screenRecordingAllowed = false;

    // The first broken link and what to do about it.
    [[nodiscard]] std::pair<Status, QString> statusMessage() const;
    // "ready", "waiting", "needsAttention".
    [[nodiscard]] static QString statusName(Status status);
};
