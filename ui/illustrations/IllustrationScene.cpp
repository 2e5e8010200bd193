/*
 * Hands painting to the scene's stage, with paintContent as the drawing callback.
 */
#include "IllustrationScene.h"

void IllustrationScene::paint(
    QPainter &painter, QSizeF offered, const Illo::Colors &colors, double seconds, bool still) const
{
    stage().paint(painter, offered, colors, [&](QPainter &p) { paintContent(p, colors, seconds, still); });
}
