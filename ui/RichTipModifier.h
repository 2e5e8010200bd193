#pragma once

#include "ui/RichTipAnchor.h"
#include "ui/RichTipContent.h"

#include <QObject>
#include <QPointer>
#include <memory>

// Gives a widget a hover tip. It watches the widget for the pointer, its enabled state
// and its disappearance, keeps the widget's plain tooltip and accessibility hint in step
// with the tip, and hands the tip to the controller of the widget's window.
class RichTipModifier : public QObject
{
    Q_OBJECT
public:
    // Attaches a tip to `target`, or updates the one already attached. Owned by `target`.
    static RichTipModifier *attach(QWidget *target, const RichTipContent &tip, bool isEnabled = true);
    [[nodiscard]] static RichTipModifier *find(const QWidget *target);
    ~RichTipModifier() override;

    void setTip(const RichTipContent &tip);
    void setEnabled(bool isEnabled);
    [[nodiscard]] const RichTipContent &tip() const { return m_tip; }
    // Enabled by the caller and the widget, and not suppressed.
    [[nodiscard]] bool isActive() const;
    [[nodiscard]] const std::shared_ptr<RichTipAnchor> &anchor() const { return m_anchor; }

    // The widget's plain tooltip: none while the tip is active or suppressed, else the
    // message (or the title), so a disabled control still explains itself.
    [[nodiscard]] static QString plainToolTip(const RichTipContent &tip, bool active);
    // The accessibility hint: empty when suppressed, the accessible tip text when
    // active, else the message or the title.
    [[nodiscard]] static QString accessibilityHint(const RichTipContent &tip, bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    RichTipModifier(QWidget *target, const RichTipContent &tip, bool isEnabled);
    // What the probe does on every update: pushes the tip and the active flag to the
    // anchor and tells the controllers when either changed.
    void refresh();

    QPointer<QWidget> m_target;
    RichTipContent m_tip;
    bool m_isEnabled;
    std::shared_ptr<RichTipAnchor> m_anchor = std::make_shared<RichTipAnchor>();
};
