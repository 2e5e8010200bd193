#pragma once

#include <QToolButton>

class QVariantAnimation;

// The round floating "Add Artboard" button: a plus that turns into a cross while the
// chooser is open, a spinner while an add is under way (and disabled), and a capsule with
// its title on an empty canvas. Its owner holds the three flags and the action; the tip
// shows the New Artboard shortcut, which the button does not bind.
class VXAddArtboardButton : public QToolButton
{
    Q_OBJECT
public:
    explicit VXAddArtboardButton(QWidget *parent = nullptr);

    void setState(bool isAddingArtboard, bool isCanvasEmpty, bool isChooserOpen);
    [[nodiscard]] bool isAddingArtboard() const { return m_adding; }
    [[nodiscard]] bool isCanvasEmpty() const { return m_empty; }
    [[nodiscard]] bool isChooserOpen() const { return m_chooserOpen; }
    // Degrees the plus is turned: 45 while the chooser is open.
    [[nodiscard]] double plusAngle() const { return m_angle; }
    // Ends the turn at once (tests).
    void finishAnimations();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshTip();

    bool m_stateSet = false;
    bool m_adding = false;
    bool m_empty = false;
    bool m_chooserOpen = false;
    double m_angle = 0;
    double m_spin = 0;
    QVariantAnimation *m_turn = nullptr;
    QVariantAnimation *m_spinner = nullptr;
};
