#pragma once

#include "ui/RichTipContent.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QWidget>

// The content of a hover tip: icon, semibold title, wrapped message and shortcut key
// cap, with a hairline border. The panel that carries it supplies the rounded clip.
class RichTipBubble : public QWidget
{
    Q_OBJECT
public:
    // Where each part of the bubble goes for a given width limit; empty rectangles
    // for absent parts.
    struct Layout {
        QSize size;
        QRect icon;
        QRect title;
        QRect message;
        QRect keyCap;
    };

    static constexpr int horizontalPadding = 11;
    static constexpr int verticalPadding = 8;
    static constexpr int spacing = 8;
    static constexpr int lineSpacing = 3;
    static constexpr int messageMaxWidth = 280;

    explicit RichTipBubble(QWidget *parent = nullptr);

    void setTip(const RichTipContent &tip);
    [[nodiscard]] const RichTipContent &tip() const { return m_tip; }

    // The compact size that fits within `bounds`: text wraps to the width, the height
    // grows to show every line.
    [[nodiscard]] QSize fittingSize(QSize bounds) const;
    [[nodiscard]] Layout layoutFor(int maxWidth) const;

    [[nodiscard]] QFont titleFont() const;
    [[nodiscard]] QFont messageFont() const;
    [[nodiscard]] QFont keyCapFont() const;
    // The shortcut's glyphs joined, as the key cap shows them.
    [[nodiscard]] QString keyCapText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RichTipContent m_tip;
};
