#pragma once

class QLabel;
class QString;
class QVBoxLayout;

// A titled group of a variant inspector: its caption, then a box whose rows stand `spacing`
// apart. Answers the box's column; `titleLabel`, when given, receives the caption.
QVBoxLayout *variantGroup(QVBoxLayout *column, const QString &title, int spacing, QLabel **titleLabel = nullptr);
