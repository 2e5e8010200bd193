/*
 * Appends a symbol and a title to the caller's row, with the tip attached in one of two ways. The
 * caller adds whatever follows on the row.
 */
#include "inspector/rows/ui/InspectorRowHeading.h"

#include "ui/MeasuredLabel.h"
#include "ui/RichTip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/SymbolIcon.h"

#include <QHBoxLayout>
#include <QLabel>

QLabel *addInspectorRowHeading(QHBoxLayout *row, const QString &symbolName, const QString &title,
    const std::optional<RichTipContent> &tip, InspectorTipForm form)
{
    auto *symbol = new QLabel;
    symbol->setFixedWidth(20);
    symbol->setAlignment(Qt::AlignCenter);
    const QColor secondary = symbol->palette().color(QPalette::PlaceholderText);
    symbol->setPixmap(SymbolIcon::icon(symbolName, secondary).pixmap(16, 16));
    auto *label = new MeasuredLabel(title);
    row->addWidget(symbol);
    // The widget made around the label goes into the row in the label's place, so this path
    // returns before the label is added directly.
    if (tip && form == InspectorTipForm::infoGlyph) {
        row->addWidget(RichTip::withInfoGlyph(label, *tip));
        return label;
    }
    if (tip)
        RichTipModifier::attach(label, *tip);
    row->addWidget(label);
    return label;
}
