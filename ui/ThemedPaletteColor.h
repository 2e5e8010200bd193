#pragma once

#include "ui/StudioChrome.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <functional>
#include <optional>

class QWidget;

// Keeps one colour of a widget's palette (its window colour, say) on the one the current
// theme calls for, also after the theme changes while it is shown; no colour means the
// widget takes its parent's.
class ThemedPaletteColor : public QObject
{
    Q_OBJECT

public:
    using ColorFor = std::function<std::optional<QColor>(StudioChrome::ColorScheme)>;

    // The widget owns the result.
    static ThemedPaletteColor *attach(QWidget *widget, ColorFor colorFor, QPalette::ColorRole role = QPalette::Window);
    // The application's theme: its palette's window colour.
    [[nodiscard]] static StudioChrome::ColorScheme currentScheme();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemedPaletteColor(QWidget *widget, ColorFor colorFor, QPalette::ColorRole role);
    void apply();

    QWidget *m_widget;
    ColorFor m_colorFor;
    QPalette::ColorRole m_role;
};
