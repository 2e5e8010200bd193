#pragma once

#include "IllustrationScene.h"

// A request typed into a chat flies into the conversation; the agent then fills the app
// window's artboards and replies.
class AgentIllustration : public IllustrationScene
{
public:
    Presentation presentation = Presentation::square;
    bool cropped = false; // banner only
    bool animated = true;
    bool work = true; // false: what the agent delivers is always shown
    int artboards = 3; // banner only, clamped to 1…3

    [[nodiscard]] Illo::Stage stage() const override;
    [[nodiscard]] bool moves() const override { return animated && presentation != Presentation::icon; }
    void paintContent(QPainter &painter, const Illo::Colors &colors, double seconds, bool still) const override;

    [[nodiscard]] int phoneCount() const;
    // When the reply shows, as fractions of the cycle; none when it always shows.
    [[nodiscard]] std::optional<std::pair<double, double>> replyTiming() const;
    [[nodiscard]] Illo::Fly flight() const;
};
