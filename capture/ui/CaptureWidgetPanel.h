#pragma once

#include "canvas/NavigationDirection.h"
#include "platform/Cancellable.h"

#include <QWidget>
#include <memory>

class ModifiedCaptureWidgetContentView;
class QLabel;
class QPushButton;

// The small floating window beside the iOS Simulator: shown without taking the focus from
// the Simulator, never the main window. It shows the content's status and capture button;
// Space asks for a capture; the arrow keys move the canvas selection among the artboards
// of the active language layer, so the next capture lands where the user chose.
class CaptureWidgetPanel : public QWidget
{
    Q_OBJECT

public:
    explicit CaptureWidgetPanel(std::shared_ptr<ModifiedCaptureWidgetContentView> content, QWidget *parent = nullptr);
    ~CaptureWidgetPanel() override;

    static inline const QString navigationPerformedNotification = QStringLiteral("captureWidgetNavigationPerformed");

    [[nodiscard]] const std::shared_ptr<ModifiedCaptureWidgetContentView> &content() const { return m_content; }
    // The button's text for its phase: "Capturing…", "Added", "Capture" or "Unavailable".
    [[nodiscard]] QString captureButtonText() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void navigate(NavigationDirection direction);

    std::shared_ptr<ModifiedCaptureWidgetContentView> m_content;
    Cancellable m_observation;
    QLabel *m_status = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_capture = nullptr;
};
