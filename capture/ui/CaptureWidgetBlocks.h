#pragma once

#include "capture/ModifiedCaptureWidgetContentView.h"

#include <QImage>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QActionGroup;
class QLabel;

// The passive and menu-style chunks the capture panel is made of. Each takes explicit
// inputs, reads only the palette (light or dark) and its enabled state, and reports what
// the user does through callbacks.

// What a field shows before its title: an app icon, or a neutral square while none is known.
struct CaptureWidgetFieldIcon {
    QImage image;
    [[nodiscard]] static CaptureWidgetFieldIcon placeholder() { return {}; }
    [[nodiscard]] bool isPlaceholder() const { return image.isNull(); }
};

// A pull-down menu whose closed look is a text field: optional icon, title cut at its
// end, and an up-and-down chevron at the right edge. 24 high, as wide as it is given.
class CaptureWidgetMenu : public QToolButton
{
public:
    explicit CaptureWidgetMenu(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    [[nodiscard]] const QString &title() const { return m_title; }
    void setIcon(std::optional<CaptureWidgetFieldIcon> icon);
    [[nodiscard]] const std::optional<CaptureWidgetFieldIcon> &fieldIcon() const { return m_icon; }
    [[nodiscard]] QMenu *items() const { return menu(); }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    static constexpr int fieldHeight = 24;
    static constexpr int iconSize = 15;
    static constexpr int inset = 8;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    std::optional<CaptureWidgetFieldIcon> m_icon;
};

// The panel's top row: the simulator menu, then the status dot and the simulator's OS.
class CaptureWidgetHeader : public QWidget
{
public:
    using Device = ModifiedCaptureWidgetContentView::HeaderDevice;
    explicit CaptureWidgetHeader(QWidget *parent = nullptr);
    void setContent(const QString &deviceName, const std::vector<Device> &devices, const QString &selectedDeviceID,
        const std::optional<QString> &osLabel, const QColor &statusColor);
    std::function<void(const QString &id)> onSelectDevice;
    [[nodiscard]] QToolButton *simulatorMenu() const { return m_menu; }
    [[nodiscard]] QLabel *osLabel() const { return m_os; }
    [[nodiscard]] QColor statusColor() const { return m_statusColor; }

private:
    class MenuButton;
    class Dot;
    QToolButton *m_menu = nullptr;
    // One group for the menu's lifetime: clearing the menu deletes its actions, not a group.
    QActionGroup *m_choices = nullptr;
    Dot *m_dot = nullptr;
    QLabel *m_os = nullptr;
    QColor m_statusColor;
};

// The title row above a section, with an action link when both its title and action are given.
class CaptureWidgetSectionHeader : public QWidget
{
public:
    CaptureWidgetSectionHeader(const QString &title, const std::optional<QString> &actionTitle,
        std::function<void()> action, QWidget *parent = nullptr);
    // None when the header has no link.
    [[nodiscard]] QToolButton *actionLink() const { return m_action; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();
    QLabel *m_title = nullptr;
    QToolButton *m_action = nullptr;
};

// A 1 px hairline between sections.
class CaptureWidgetDivider : public QWidget
{
public:
    explicit CaptureWidgetDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The leading label of a grid row, 13 pt in the secondary colour; its grid column is
// aligned right.
class CaptureWidgetRowLabel : public QWidget
{
public:
    explicit CaptureWidgetRowLabel(const QString &title, QWidget *parent = nullptr);
    [[nodiscard]] QLabel *label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
};

// Text in the system font at a size in points, with a weight; used across the kit.
void captureWidgetSetFont(QWidget *widget, double points, QFont::Weight weight = QFont::Normal);
// Draws the up-and-down chevron centred in the rectangle.
void captureWidgetDrawChevron(QPainter &painter, const QRectF &rect, const QColor &colour);
