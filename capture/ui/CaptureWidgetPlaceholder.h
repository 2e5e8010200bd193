#pragma once

#include "platform/Cancellable.h"

#include <QWidget>

class QLabel;
class SharedCaptureWidgetWindowManager;

// What the capture panel shows while it serves no simulator: a short note, how many
// simulators wait for their window, and a button that logs the manager's state.
class CaptureWidgetPlaceholder : public QWidget
{
public:
    explicit CaptureWidgetPlaceholder(SharedCaptureWidgetWindowManager &windows, QWidget *parent = nullptr);
    // "Pending: 2"
    [[nodiscard]] QString pendingText() const;

private:
    void refresh();

    SharedCaptureWidgetWindowManager &m_windows;
    QLabel *m_pending = nullptr;
    Cancellable m_observation;
};
