#pragma once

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
    // What the popover reads of an announcement.
    struct Announcement {
        QString id;
        QString title;
        QString message;
        std::optional<QString> assetImage;
        std::optional<QString> systemImage;
        std::optional<QUrl> learnMoreURL;
    };
    enum class Picture { asset, symbol, none };

    static constexpr int popoverWidth = 360;

    WhatsNewPopover(Announcement announcement, std::function<void()> onGotIt, QWidget *parent = nullptr);

    // The asset image wins over the symbol.
    [[nodiscard]] static Picture pictureFor(const Announcement &announcement);
    // The toolbar offers the popover while the announcement is not the dismissed one.
    [[nodiscard]] static bool isOffered(const std::optional<Announcement> &current, const QString &dismissedID);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Announcement m_announcement;
    QPushButton *m_dismiss = nullptr;
    std::function<void()> m_onGotIt;
};
