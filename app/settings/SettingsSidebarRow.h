#pragma once

#include "ui/StudioChrome.h"

#include <QAbstractButton>
#include <QVariantAnimation>

// One entry of the settings window's sidebar: a symbol and a title in a rounded row whose
// fill and border show the selection and the pointer.
class SettingsSidebarRow : public QAbstractButton
{
    Q_OBJECT
public:
    // The fill and border opacities of a row, from its state.
    struct Look {
        double tintOpacity = 0; // over the control background, selected rows only
        double hoverOpacity = 0; // the primary colour, unselected hovered rows only
        double borderOpacity = 0;
        friend bool operator==(const Look &, const Look &) = default;
    };
    [[nodiscard]] static Look look(
        bool selected, bool hovered, StudioChrome::ColorScheme scheme, bool increasedContrast);

    SettingsSidebarRow(const QString &title, const QString &symbol, QWidget *parent = nullptr);

    void setSelected(bool selected, bool animated);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] bool isAnimating() const { return m_fade.state() == QAbstractAnimation::Running; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_symbol;
    bool m_selected = false;
    bool m_hovered = false;
    double m_selection = 0; // 0 unselected … 1 selected, eased while the selection moves
    QVariantAnimation m_fade;
};
