#pragma once

#include "canvas/VXDetailSection.h"

#include <QAbstractButton>
#include <QFrame>
#include <QList>
#include <QWidget>
#include <functional>

class QVariantAnimation;

// One section's tab: its symbol in a 44-point square, highlighted with the brand tint
// when selected and faintly when hovered.
class VXInspectorTabButton : public QAbstractButton
{
    Q_OBJECT

public:
    VXInspectorTabButton(VXDetailSection section, QWidget *parent = nullptr);

    [[nodiscard]] VXDetailSection section() const { return m_section; }
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }
    [[nodiscard]] bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    VXDetailSection m_section;
    bool m_selected = false;
    bool m_hovered = false;
};

// The narrow column of section tabs on the inspector's leading side, each with a hover
// tip and its Ctrl+digit shortcut. The selected section lives in the view model; the bar
// reads it through `read` and writes a click through `write`.
class VXInspectorTabBar : public QWidget
{
    Q_OBJECT

public:
    VXInspectorTabBar(QList<VXDetailSection> sections, std::function<VXDetailSection()> read,
        std::function<void(VXDetailSection)> write, QWidget *parent = nullptr);

    // The selected section changed: the highlight follows.
    void refresh();
    [[nodiscard]] const QList<VXInspectorTabButton *> &buttons() const { return m_buttons; }
    // The selection's tinted shape, which slides from the old tab to the new one.
    [[nodiscard]] QWidget *selectionGlass() const { return m_glass; }
    [[nodiscard]] bool isGlassSliding() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Moves the glass under the selected tab; slides only when asked and motion is wanted.
    void placeGlass(bool slide);

    QList<VXDetailSection> m_sections;
    std::function<VXDetailSection()> m_read;
    std::function<void(VXDetailSection)> m_write;
    QList<VXInspectorTabButton *> m_buttons;
    QWidget *m_glass;
    QVariantAnimation *m_slide;
};

// The thin rule between the tab bar and the section column.
class VXInspectorTabDivider : public QFrame
{
    Q_OBJECT

public:
    explicit VXInspectorTabDivider(bool framedWorkspace = true, QWidget *parent = nullptr);

    // Faded and stopping short of the bottom in the framed workspace, solid and full in the classic one.
    void setFramedWorkspace(bool framed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity = 1;
};
