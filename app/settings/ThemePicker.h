#pragma once

#include "app/settings/UserPreferences.h"

#include <QWidget>
#include <functional>

// The three appearance choices as drawn previews of a window in that appearance, with the
// chosen one framed in the accent colour.
class ThemePicker : public QWidget
{
    Q_OBJECT
public:
    explicit ThemePicker(QWidget *parent = nullptr);

    [[nodiscard]] UserPreferences::Theme selection() const { return m_selection; }
    void setSelection(UserPreferences::Theme theme);
    // The option under a point, for the clicks.
    [[nodiscard]] std::optional<UserPreferences::Theme> themeAt(QPoint point) const;
    [[nodiscard]] QRect optionRect(int index) const;

    // The preview of one appearance, at the 1.875 aspect.
    [[nodiscard]] static QImage preview(UserPreferences::Theme theme, QSize size);

signals:
    void picked(UserPreferences::Theme theme);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    [[nodiscard]] QSize sizeHint() const override { return { 420, 140 }; }

private:
    UserPreferences::Theme m_selection = UserPreferences::Theme::system;
};
