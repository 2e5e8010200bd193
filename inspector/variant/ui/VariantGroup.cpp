/*
 * Builds the captioned boxes that variant inspector pages stack in a column, and can later swap a
 * caption for one with an info glyph by finding the same label in that column.
 */
#include "inspector/variant/ui/VariantGroup.h"

#include "inspector/rows/ui/InspectorCaption.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout *variantGroup(QVBoxLayout *column, const QString &title, int spacing, QLabel **titleLabel)
{
    auto *label = asInspectorCaption(new QLabel(title));
    column->addWidget(label);
    if (titleLabel)
        *titleLabel = label;
    auto *box = new QGroupBox;
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->setSpacing(spacing);
    column->addWidget(box);
    return inner;
}

void giveVariantTitleInfoTip(QVBoxLayout *column, QLabel *title, const RichTipContent &tip)
{
    const int at = column->indexOf(title);
    if (at < 0)
        return;
    // takeAt() hands over just the layout item, so this delete leaves the label itself alive for
    // withInfoGlyph().
    delete column->takeAt(at);
    column->insertWidget(at, RichTip::withInfoGlyph(title, tip));
}
