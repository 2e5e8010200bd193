#pragma once

#include "capture/SharedCaptureWidgetWindowManager.h"
#include "capture/ui/CaptureWidgetPanel.h"
#include "platform/Cancellable.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <functional>
#include <memory>

class CaptureWidgetPlaceholder;
class ModifiedCaptureWidgetContentView;

// The capture panel as the window manager sees it: the panel for the current simulator,
// made afresh when the manager switches to another one, so that the choices made for
// one simulator (app, language, target) do not carry over to the next.
class SharedCaptureWidgetContentView final : public SharedCaptureWidgetWindowManager::PanelWindow
{
public:
    using MakeContent
        = std::function<std::shared_ptr<ModifiedCaptureWidgetContentView>(const CaptureWidgetAttachment &attachment)>;
    // None: the application's content, with the grants resolved and capture requests heard.
    explicit SharedCaptureWidgetContentView(
        SharedCaptureWidgetWindowManager &windows = SharedCaptureWidgetWindowManager::shared(), MakeContent make = {});
    ~SharedCaptureWidgetContentView() override;

    void present() override;
    void hide() override;
    [[nodiscard]] bool isVisible() const override;
    [[nodiscard]] QRectF frame() const override;
    [[nodiscard]] QRectF visibleScreenFrame(const QRectF &near) const override;
    // A newer move replaces the one under way.
    void moveTo(QPointF origin, double seconds, bool linear) override;
    // The panel of the current simulator; none while none is current.
    [[nodiscard]] CaptureWidgetPanel *panel() const { return m_panel; }
    // What shows while no simulator is current; made when first asked for.
    [[nodiscard]] CaptureWidgetPlaceholder *placeholder();

private:
    void follow();
    void retire();

    SharedCaptureWidgetWindowManager &m_windows;
    MakeContent m_make;
    QPointer<CaptureWidgetPanel> m_panel;
    QPointer<CaptureWidgetPanel> m_retired;
    QPointer<CaptureWidgetPlaceholder> m_placeholder;
    QPointer<QPropertyAnimation> m_move;
    QString m_udid;
    Cancellable m_observation;
};
