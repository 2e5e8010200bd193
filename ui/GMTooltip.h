#pragma once

#include "platform/Cancellable.h"
#include "platform/Clock.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>

class GMPopover;
class QWidget;

// Explains a widget when the pointer rests on it. A plain tip (not sticky, no learn-more
// address) is a rich hover tip; a sticky one, or one with a learn-more address, is a
// popover that stays open and takes clicks.
class GMTooltip : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QString title {};
        QString message {};
        std::optional<QString> icon {};
        Qt::Edge preferredEdge = Qt::TopEdge;
        double hoverDelay = 0.1;
        int maxWidth = 360;
        bool sticky = false;
        std::optional<QString> learnMoreText {};
        std::optional<QUrl> learnMoreURL {};
    };

    // After a click on the widget, leaving it does not close the popover for this long.
    static constexpr double clickGrace = 0.9;

    // Attaches the tooltip to `target`, which owns it.
    static GMTooltip *attach(QWidget *target, const Config &config);

    // The popover form is chosen by the address alone: text without an address stays plain.
    [[nodiscard]] static bool usesPopover(bool sticky, const std::optional<QUrl> &learnMoreURL)
    {
        return sticky || learnMoreURL.has_value();
    }

    // A tip whose explanation follows what it explains.
    void setMessage(const QString &message);
    [[nodiscard]] const QString &message() const { return m_config.message; }
    [[nodiscard]] bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    [[nodiscard]] GMPopover *popover() const { return m_popover; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GMTooltip(QWidget *target, const Config &config);
    void pointerEntered();
    void pointerLeft();
    void buildPopover();

    QPointer<QWidget> m_target;
    Config m_config;
    std::shared_ptr<Scheduler> m_scheduler;
    GMPopover *m_popover = nullptr;
    bool m_isPresented = false;
    Cancellable m_hoverTask;
    std::optional<Clock::TimePoint> m_suppressAutoCloseUntil;
};
