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

    // The asset image wins over the symbol, when the application ships a picture of that name:
    // a name without one would leave an empty frame where the symbol can stand.
    [[nodiscard]] static Picture pictureFor(
        const Announcement &announcement, const std::function<bool(const QString &)> &hasAsset = shipsAssetImage);
    [[nodiscard]] static QString assetImagePath(const QString &name);
    [[nodiscard]] static bool shipsAssetImage(const QString &name);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Announcement m_announcement;
    QPushButton *m_dismiss = nullptr;
    std::function<void()> m_onGotIt;
};
