#pragma once

#include "backgrounds/FeatureAnnouncement.h"

#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;

// The popover that announces a new feature: an optional picture, the eyebrow "New in
// Glimmet", the announcement's title and message, an optional "Learn more" link and a
// "Dismiss" button. It stores nothing; its presenter records the dismissal.
class WhatsNewPopover : public QWidget
{
    Q_OBJECT

public:
    using Announcement = FeatureAnnouncement;
    enum class Picture { asset, symbol, none };

    static constexpr int popoverWidth = 360;

    WhatsNewPopover(Announcement announcement, std::function<void()> onGotIt, QWidget *parent = nullptr);

    // The asset image wins over the symbol.
    [[nodiscard]] static Picture pictureFor(const Announcement &announcement);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Announcement m_announcement;
    QPushButton *m_dismiss = nullptr;
    std::function<void()> m_onGotIt;
};
