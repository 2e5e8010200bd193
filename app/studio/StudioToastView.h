#pragma once

#include "app/studio/StudioToastPayload.h"
#include "platform/Cancellable.h"

#include <QFrame>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

// One toast: the title over the undo hint or the message on a capsule with a soft shadow,
// with the success icon turning from its symbol into its completion symbol. It comes up
// from the bottom edge fading in and leaves the same way (a fade alone with reduced
// motion), and never takes clicks or hovers.
class StudioToastView : public QFrame
{
    Q_OBJECT

public:
    // Room around the capsule for its shadow.
    static constexpr int shadowMargin = 12;
    // The shadow: black at 16 %, blurred over 8 points, 2 points down.
    static constexpr double shadowOpacity = 0.16;
    static constexpr int shadowRadius = 8;
    static constexpr int shadowOffset = 2;
    // The success icon turns into its completion symbol this long after the toast came.
    static constexpr int iconCompletionMilliseconds = 450;

    explicit StudioToastView(QWidget *parent = nullptr);

    void setPayload(const StudioToastPayload &payload);
    [[nodiscard]] QString titleText() const;

    // Brings the toast's capsule to `capsule` (in the parent's coordinates). A toast coming in
    // rises from `bottom`, the parent's lower edge, while it fades in; one already shown
    // takes its new place at once.
    void present(const QRect &capsule, int bottom);
    // Sends the toast down to `bottom` fading out, then hides it.
    void dismiss(int bottom);
    // The capsule's place in the parent for a capsule of the toast's size whose bottom-right
    // corner is at `corner`.
    [[nodiscard]] QRect capsuleAt(const QPoint &corner) const;
    // Whether the success icon shows its completion symbol.
    [[nodiscard]] bool showsCompletion() const { return m_completed; }
    [[nodiscard]] QVariantAnimation *motion() const { return m_motion; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshIcon();
    void animateTo(const QRect &geometry, double opacity, bool hideAtEnd);

    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_secondLine = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QVariantAnimation *m_motion = nullptr;
    std::optional<StudioToastPayload> m_payload;
    // The icon's state, started afresh for every new toast.
    bool m_completed = false;
    Cancellable m_completion;
    bool m_presented = false;
    QRect m_fromGeometry;
    QRect m_toGeometry;
    double m_fromOpacity = 0;
    double m_toOpacity = 1;
    bool m_hideAtEnd = false;
};
