#pragma once

#include <QColor>
#include <QFont>

class QLabel;
class QPushButton;
class QWidget;

// The text styles and colours the background pickers share, scaled from the widget's font.
struct PickerStyle {
    enum class TextStyle { title3, subheadline, body, caption, caption2 };

    [[nodiscard]] static QFont font(const QWidget *widget, TextStyle style, bool semibold = false);
    // The secondary foreground, at `opacity` of its own strength.
    [[nodiscard]] static QColor secondary(const QWidget *widget, double opacity = 1);
    [[nodiscard]] static QColor accent(const QWidget *widget);
    // A label in one of the styles, secondary unless told otherwise.
    static QLabel *label(const QString &text, TextStyle style, bool semibold = false, bool isSecondary = true,
        QWidget *parent = nullptr);
    // A bordered button of the small control size with a hover tip; Return stays with the
    // window's default button.
    static QPushButton *smallButton(const QString &text, const QString &tip);
    // A small spinning progress indicator, scaled to 0.7 as the headers show it.
    static QWidget *smallProgress(QWidget *parent = nullptr);
};
