#pragma once

#include "IlloDrawing.h"
#include "IlloTimeline.h"

// One onboarding scene: its stage and what it draws at a time into its cycle.
class IllustrationScene
{
public:
    enum class Presentation { banner, square, icon };

    virtual ~IllustrationScene() = default;
    [[nodiscard]] virtual Illo::Stage stage() const = 0;
    // False when every part holds still whatever the time (not animated, or an icon).
    [[nodiscard]] virtual bool moves() const = 0;
    // Draws in scene space; `still` is the user's reduced motion.
    virtual void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const = 0;

    // Fits the scene into what it is offered; a scene that lays out its own ground overrides it.
    virtual void paint(QPainter &painter, QSizeF offered, const Illo::Colors &colors, double seconds, bool still) const;
};
