#pragma once

#include "ui/RichTipContent.h"

#include <QString>
#include <optional>

class QHBoxLayout;
class QLabel;

// How a row's title shows its tip: on hover over the title, or from an info glyph after it.
enum class InspectorTipForm { hover, infoGlyph };

// The opening of every inspector row: the row's symbol in the secondary colour in a
// frame 20 wide, then its title; the title carries the row's tip when it has one.
// Answers the title label.
QLabel *addInspectorRowHeading(QHBoxLayout *row, const QString &symbolName, const QString &title,
    const std::optional<RichTipContent> &tip = std::nullopt, InspectorTipForm form = InspectorTipForm::hover);
