#pragma once

class QLabel;

// Marks a label as a heading for assistive technology: it reads as its text with the
// heading role, as the design's headings do. Mark it before it is given its text: the
// accessible form first made for a widget is the one kept.
namespace AccessibleHeading {

void mark(QLabel *label);
[[nodiscard]] bool isMarked(const QLabel *label);

} // namespace AccessibleHeading
