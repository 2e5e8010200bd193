#pragma once

#include "canvas/NavigationDirection.h"
#include "platform/Cancellable.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class ModifiedCaptureWidgetContentView;
class QComboBox;
class QLabel;
class QMessageBox;
class QPushButton;
class QToolButton;

// The small floating window beside the iOS Simulator: shown without taking the focus from
// the Simulator, never the main window. Top to bottom: the simulator menu, the app,
// language and target rows, the simulator overrides, the capture button and what the
// panel waits for;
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
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void navigate(NavigationDirection direction);
    void showCaptureErrorIfNeeded();
    // The panel is as tall as its content, within 160 to 640.
    void fitToContent();

    std::shared_ptr<ModifiedCaptureWidgetContentView> m_content;
    Cancellable m_observation;
    Cancellable m_windowsObservation;
    QLabel *m_dot = nullptr;
    QToolButton *m_simulatorMenu = nullptr;
    QLabel *m_osLabel = nullptr;
    QLabel *m_autoAttachHint = nullptr;
    QLabel *m_appLabel = nullptr;
    QComboBox *m_app = nullptr;
    QLabel *m_languageLabel = nullptr;
    QComboBox *m_language = nullptr;
    QWidget *m_targetLabel = nullptr;
    QLabel *m_mismatch = nullptr;
    QComboBox *m_target = nullptr;
    QWidget *m_overrides = nullptr;
    QComboBox *m_appearance = nullptr;
    QComboBox *m_textSize = nullptr;
    QComboBox *m_statusBar = nullptr;
    QComboBox *m_location = nullptr;
    QWidget *m_configuration = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_capture = nullptr;
    QPointer<QMessageBox> m_errorAlert;
};
