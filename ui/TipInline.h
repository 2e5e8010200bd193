#pragma once

#include <QFrame>
#include <QPixmap>
#include <QUrl>
#include <optional>

class QLabel;
class TipStore;

// A small tip card placed inside a sheet or an inspector section: a picture, a headline,
// a message with an optional learn-more link, and a close button. Closing it hides it
// for good (by its identifier) until the tips are reset.
class TipInline : public QFrame
{
    Q_OBJECT

public:
    enum class LinkStyle { text, arrow };
    // How the message and its link are drawn.
    enum class MessageArea { none, plain, arrowLink, inlineLink, sideBySide };

    struct Content {
        QString id;
        std::optional<QPixmap> icon;
        // Takes the icon's place, drawn larger.
        std::optional<QPixmap> customImage;
        QString title;
        std::optional<QString> message;
        std::optional<QUrl> learnMoreURL;
        QString learnMoreLabel;
        std::optional<QString> messagePlain;
        std::optional<QString> learnMoreLabelPlain;
        bool tintIcon = false;
        // Takes the picture's place at 52 points.
        QWidget *illustration = nullptr;
        LinkStyle linkPresentation = LinkStyle::text;
    };

    TipInline(Content content, TipStore &store, QWidget *parent = nullptr);

    [[nodiscard]] static int imageSize(bool hasCustomImage, bool hasIllustration);
    [[nodiscard]] static MessageArea messageArea(
        bool hasMessage, bool hasLearnMoreURL, LinkStyle style, bool hasMessagePlain);
    [[nodiscard]] MessageArea messageArea() const;
    // The arrow link of a message: the whole message opens `url`, ending in an arrow in the
    // link colour; read out as the message and `learnMoreLabel`.
    static void showArrowLink(QLabel *label, const QString &message, const QUrl &url, const QString &learnMoreLabel);
    // The close button: the tip stays hidden across launches.
    void closeTip();

    static constexpr double cornerRadius = 18;
    // The card's and the close button's fill.
    [[nodiscard]] static QColor materialColor(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Content m_content;
    TipStore &m_store;
};
