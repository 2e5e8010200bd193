/*
 * Builds the card that ties a variant to its source: a heading, a button that leads to the source
 * and a switch for the link. The card stores no link state of its own. It asks the isLinked
 * callback on each refresh(), and a click passes the new value to setLinked and then asks again.
 * forLink() supplies these callbacks, either for the whole selection or for one artboard fixed
 * when the card is made.
 */
#include "inspector/variant/ui/VariantCard.h"

#include "canvas/VXCanvasViewModel.h"
#include "inspector/rows/ui/InspectorCaption.h"
#include "inspector/rows/ui/InspectorDivider.h"
#include "model/core/VXArtboard.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

QString VariantCard::editSourceStyle(const QColor &accent, const QColor &text)
{
    // The accent at a tenth as the fill, at three tenths as the outline.
    const auto rgba = [](const QColor &color, double alpha) {
        // The alpha is written in percent, so 0.1 becomes 10%. Rounding matters because a product
        // can land just below the whole number: 0.29 * 100 would be cut to 28 by the cast alone.
        return QStringLiteral("rgba(%1, %2, %3, %4%)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(int(std::lround(alpha * 100)));
    };
    // One arg() call fills all three places in a single pass, so the percent signs inside the
    // inserted colours are not searched for markers.
    return QStringLiteral("QPushButton { padding: 12px 16px; border-radius: 8px; background: %1; border: 1px solid %2; "
                          "color: %3; font-weight: 500; }")
        .arg(rgba(accent, 0.1), rgba(accent, 0.3), text.name(QColor::HexRgb));
}

// isLinked and setLinked must be callable, since they are called without a check, isLinked already
// at the end of this constructor. editSource may be empty; the button then does nothing. The texts
// are read during construction and not kept.
VariantCard::VariantCard(const Texts &texts, std::function<bool()> isLinked, std::function<void(bool)> setLinked,
    std::function<void()> editSource, QWidget *parent)
    : QWidget(parent)
    , m_isLinked(std::move(isLinked))
    , m_switch(new QCheckBox)
    , m_editSource(new QPushButton(tr("Edit Source")))
{
    setObjectName(QStringLiteral("variant.card"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto *label = new QLabel(tr("Variant"));
    asInspectorCaption(label);
    outer->addWidget(label);
    auto *box = new QGroupBox;
    outer->addWidget(box);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(12);

    auto *symbol = new QLabel;
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(
        SymbolIcon::icon(QStringLiteral("link"), palette().color(QPalette::PlaceholderText)).pixmap(24, 24));
    auto *title = new QLabel(texts.title);
    title->setObjectName(QStringLiteral("variant.card.title"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    TextStyles::apply(title, TextStyles::Style::headline);
    auto *message = new QLabel(texts.message);
    message->setObjectName(QStringLiteral("variant.card.message"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    asInspectorCaption(message);
    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    header->addWidget(symbol);
    header->addWidget(title);
    header->addWidget(message);
    column->addLayout(header);

    m_editSource->setObjectName(QStringLiteral("variant.editSource"));
    m_editSource->setAccessibleName(tr("Edit Source"));
    m_editSource->setStyleSheet(editSourceStyle(palette().color(QPalette::Highlight), StudioChrome::brandTextColor()));
    // The label at the leading edge and the arrow at the trailing one, the width between them.
    auto *editSourceRow = new QHBoxLayout(m_editSource);
    // The same 16 and 12 as the padding in editSourceStyle(), which applies to the button's own
    // text and not to this layout.
    editSourceRow->setContentsMargins(16, 12, 16, 12);
    auto *editSourceText = new QLabel(m_editSource->text());
    editSourceText->setObjectName(QStringLiteral("variant.editSource.text"));
    QFont medium = editSourceText->font();
    medium.setWeight(QFont::Medium);
    editSourceText->setFont(medium);
    auto *editSourceArrow = new QLabel;
    editSourceArrow->setObjectName(QStringLiteral("variant.editSource.arrow"));
    editSourceArrow->setPixmap(SymbolIcon::icon(QStringLiteral("arrow.right.circle"), StudioChrome::brandTextColor())
                                   .pixmap(QSize(16, 16), devicePixelRatioF()));
    for (QLabel *shown : { editSourceText, editSourceArrow }) {
        // Mouse events pass through the labels to the button beneath, so the whole surface acts as
        // one button.
        shown->setAttribute(Qt::WA_TransparentForMouseEvents);
        shown->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0; color: %1;")
                                 .arg(StudioChrome::brandTextColor().name(QColor::HexRgb)));
    }
    editSourceRow->addWidget(editSourceText);
    editSourceRow->addStretch(1);
    editSourceRow->addWidget(editSourceArrow);
    // The label took over the text above, so leaving it on the button would draw the words twice.
    // The accessible name set earlier still names the button.
    m_editSource->setText(QString());
    m_editSource->setMinimumHeight(editSourceRow->sizeHint().height());
    RichTipContent tip;
    tip.title = tr("Switch to base language and select the source artboard for editing");
    RichTipModifier::attach(m_editSource, tip);
    connect(m_editSource, &QPushButton::clicked, this, [editSource = std::move(editSource)] {
        if (editSource)
            editSource();
    });
    column->addWidget(m_editSource);
    column->addWidget(inspectorDivider());

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 0);
    row->addWidget(new QLabel(texts.switchLabel));
    row->addStretch(1);
    m_switch->setObjectName(texts.switchName);
    m_switch->setAccessibleName(texts.switchLabel);
    row->addWidget(m_switch);
    column->addLayout(row);
    // Listens to clicked and not to toggled, because setChecked() in refresh() also emits toggled
    // and would send the value back through setLinked.
    connect(m_switch, &QCheckBox::clicked, this, [this, setLinked = std::move(setLinked)](bool on) {
        setLinked(on);
        // What the flag says, not what was clicked: without undo nothing changed.
        refresh();
    });
    refresh();
}

void VariantCard::refresh()
{
    const bool on = m_isLinked();
    if (m_switch->isChecked() != on)
        m_switch->setChecked(on);
}

// The callbacks hold the controller by reference, so it must outlive any use of the card. With
// acrossSelection they ask the controller afresh each time; otherwise they stay with the artboard
// that was selected alone at this moment, and a later change of selection needs a new card.
VariantCard *VariantCard::forLink(const Texts &texts, VariantInspectorController &links,
    const std::shared_ptr<VXCanvasViewModel> &viewModel, VariantInspectorController::Link link, bool acrossSelection)
{
    const auto editSource = [&links] { links.editSource(); };
    if (acrossSelection)
        return new VariantCard(
            texts, [&links, link] { return links.isLinked(link); },
            [&links, link](bool on) { links.setLinked(link, on); }, editSource);
    const auto single = links.singleSelected();
    // Without a single selected artboard the id is null, and both callbacks go on to use that null
    // id.
    const QUuid id = single ? single->id() : QUuid();
    // A weak pointer, so that the card does not keep the view model alive.
    const std::weak_ptr<VXCanvasViewModel> weak = viewModel;
    return new VariantCard(
        texts,
        [weak, id, link] {
            const auto vm = weak.lock();
            const auto artboard = vm ? vm->artboard(id) : nullptr;
            // When the view model is gone or the artboard is not found, the switch shows as
            // linked.
            return !artboard || VariantInspectorController::isLinked(*artboard, link);
        },
        [&links, id, link](bool on) { links.setLinked(id, link, on); }, editSource);
}
