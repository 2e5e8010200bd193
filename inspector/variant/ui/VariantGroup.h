#pragma once

struct RichTipContent;
class QLabel;
class QString;
class QVBoxLayout;

// A titled group of a variant inspector: its caption, then a box whose rows stand `spacing`
// apart. Answers the box's column; `titleLabel`, when given, receives the caption.
QVBoxLayout *variantGroup(QVBoxLayout *column, const QString &title, int spacing, QLabel **titleLabel = nullptr);

// Gives a group's caption, added to `column` by variantGroup, the info glyph that carries `tip`.
void giveVariantTitleInfoTip(QVBoxLayout *column, QLabel *title, const RichTipContent &tip);
