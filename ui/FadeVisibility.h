#pragma once

class QWidget;

// Shows or hides a widget by fading it in or out over 0.2 s (or `durationMs`) with
// ease-in-out; at once when motion is reduced. Asking again for the state it is heading
// to changes nothing, so a refresh may call it every time.
void setVisibleFading(QWidget *widget, bool visible, int durationMs = 200);
