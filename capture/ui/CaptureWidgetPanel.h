#pragma once

#include "canvas/view/NavigationDirection.h"
#include "platform/Cancellable.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <memory>

class CaptureWidgetCaptureButton;
class CaptureWidgetHeader;
class CaptureWidgetMenu;
class CaptureWidgetSegmentedControl;
class CaptureWidgetStepSlider;
class CaptureWidgetSurface;
class LineLimitedLabel;
class ModifiedCaptureWidgetContentView;
class QLabel;
class QMessageBox;
class QToolButton;
class QVBoxLayout;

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
    static constexpr int wordmarkWidth = 59;
    static constexpr int wordmarkHeight = 13;

    explicit CaptureWidgetPanel(std::shared_ptr<ModifiedCaptureWidgetContentView> content, QWidget *parent = nullptr);
    ~CaptureWidgetPanel() override;

    [[nodiscard]] const std::shared_ptr<ModifiedCaptureWidgetContentView> &content() const { return m_content; }
    // The button's text for its phase: "Capturing...", "Added" or "Capture".
    [[nodiscard]] QString captureButtonText() const;
    // Hidden, and deaf to its content and the window manager from now on.
    void retire();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Makes the sections afresh; the content asks for it when being attached or having a
    // document changes.
    void build();
    void refresh();
    void refreshTargetMenu();
    void navigate(NavigationDirection direction);
    void showCaptureErrorIfNeeded();
    // The panel is as tall as its content, within 160 to 640.
    void fitToContent();

    std::shared_ptr<ModifiedCaptureWidgetContentView> m_content;
    Cancellable m_observation;
    Cancellable m_windowsObservation;
    CaptureWidgetSurface *m_surface = nullptr;
    QWidget *m_body = nullptr;
    QUuid m_builtFor;
    CaptureWidgetHeader *m_header = nullptr;
    QLabel *m_autoAttachHint = nullptr;
    QWidget *m_appLabel = nullptr;
    CaptureWidgetMenu *m_app = nullptr;
    QWidget *m_languageLabel = nullptr;
    CaptureWidgetMenu *m_language = nullptr;
    QWidget *m_targetLabel = nullptr;
    QLabel *m_mismatch = nullptr;
    CaptureWidgetMenu *m_target = nullptr;
    QWidget *m_overrides = nullptr;
    CaptureWidgetSegmentedControl *m_appearance = nullptr;
    CaptureWidgetStepSlider *m_textSize = nullptr;
    CaptureWidgetMenu *m_statusBar = nullptr;
    CaptureWidgetMenu *m_location = nullptr;
    QWidget *m_configuration = nullptr;
    QLabel *m_status = nullptr;
    LineLimitedLabel *m_error = nullptr;
    CaptureWidgetCaptureButton *m_capture = nullptr;
    QPointer<QMessageBox> m_errorAlert;
};
