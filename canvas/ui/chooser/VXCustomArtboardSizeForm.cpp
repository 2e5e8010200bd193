/*
 * Builds a page with two pixel fields, a hero preview and an add button, and keeps them in step
 * with what is typed. Each edit in a field runs textsChanged, which parses both texts together,
 * switches the button and the hint, and passes a newly valid size to the hero. Return in a field
 * and a click on the button both end in submit, which parses again and hands the size to the
 * owner's callback. The last valid size stays in m_drawnSize, so the preview survives half-typed
 * input.
 */
#include "canvas/ui/chooser/VXCustomArtboardSizeForm.h"

#include "canvas/ui/chooser/ArtboardChooserBackButton.h"
#include "canvas/ui/chooser/ArtboardHero.h"
#include "ui/InkButtonStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The last value is the longer side: 1920 x 1080 passes 1920, and 1080 x 1920 passes 1920 as well.
ArtboardHero::Inputs customHeroInputs(const CustomArtboardSize &size)
{
    return { ArtboardHeroDevice::custom, size.width, size.height, {}, std::max(size.width, size.height) };
}

} // namespace

VXCustomArtboardSizeForm::VXCustomArtboardSizeForm(
    std::function<void()> onBack, std::function<void(const CustomArtboardSize &)> onAdd, QWidget *parent)
    : QWidget(parent)
    , m_onBack(std::move(onBack))
    , m_onAdd(std::move(onAdd))
{
    setObjectName(QStringLiteral("studio.artboardChooser.customForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);

    layout->addWidget(makeArtboardChooserBackButton(this, [this] { m_onBack(); }), 0, Qt::AlignLeft);

    auto *title = new QLabel(tr("Custom Size"), this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);

    // m_drawnSize still has its default of 1920 x 1080 here. The initial texts of the two fields
    // below repeat those numbers, so change them together or the hero and the fields disagree on
    // opening.
    m_hero = new ArtboardHero(customHeroInputs(m_drawnSize), this);
    layout->addWidget(m_hero);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    // The text goes in through the QLineEdit constructor, before textChanged is connected. Setting
    // it after the connect would run textsChanged while m_height, m_hint and m_addButton are still
    // null.
    const auto column = [&](const QString &caption, const char *id, const QString &initial) {
        auto *box = new QVBoxLayout;
        box->setSpacing(6);
        box->addWidget(new QLabel(caption, this));
        auto *row = new QHBoxLayout;
        auto *field = new QLineEdit(initial, this);
        field->setObjectName(QString::fromLatin1(id));
        field->setAccessibleName(caption);
        connect(field, &QLineEdit::textChanged, this, &VXCustomArtboardSizeForm::textsChanged);
        connect(field, &QLineEdit::returnPressed, this, &VXCustomArtboardSizeForm::submit);
        row->addWidget(field, 1);
        auto *unit = new QLabel(QStringLiteral("px"), this);
        unit->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(unit);
        box->addLayout(row);
        fields->addLayout(box, 1);
        return field;
    };
    m_width = column(tr("Width"), "studio.artboardChooser.width", QStringLiteral("1920"));
    auto *times = new QLabel(QStringLiteral("\u00D7"), this);
    // The top margin moves the sign down towards the fields, since the columns beside it begin
    // with a caption.
    times->setContentsMargins(0, 18, 0, 0);
    times->setForegroundRole(QPalette::PlaceholderText);
    fields->addWidget(times);
    m_height = column(tr("Height"), "studio.artboardChooser.height", QStringLiteral("1080"));
    layout->addLayout(fields);

    m_hint = new QLabel(tr("Enter whole pixels from 1 to 16384 for each dimension."), this);
    m_hint->setObjectName(QStringLiteral("studio.artboardChooser.customHint"));
    m_hint->setWordWrap(true);
    layout->addWidget(m_hint);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_addButton = new QPushButton(tr("Add Artboard"), this);
    m_addButton->setObjectName(QStringLiteral("studio.artboardChooser.addCustom"));
    InkButtonStyle::apply(m_addButton);
    connect(m_addButton, &QPushButton::clicked, this, &VXCustomArtboardSizeForm::submit);
    buttons->addWidget(m_addButton);
    layout->addLayout(buttons);

    // Storing the parsed size first makes the call below stop at its comparison: it sets the
    // button and the hint but does not hand the hero a size it already shows.
    m_lastParsed = parsedSize();
    textsChanged();
}

std::optional<CustomArtboardSize> VXCustomArtboardSizeForm::parsedSize() const
{
    return CustomArtboardSize::parse(m_width->text(), m_height->text());
}

// Needs both fields, the hint and the button to exist. The button and hint are updated before the
// early return, so they are right even when the parsed size has not changed.
void VXCustomArtboardSizeForm::textsChanged()
{
    const auto parsed = parsedSize();
    m_addButton->setEnabled(parsed.has_value());
    m_hint->setForegroundRole(parsed ? QPalette::PlaceholderText : QPalette::WindowText);
    if (parsed == m_lastParsed)
        return;
    // An invalid entry is remembered too. Going from valid to invalid and back to the same numbers
    // therefore counts as a change and sends the hero its inputs again.
    m_lastParsed = parsed;
    // An invalid entry leaves the hero on the last valid size.
    if (!parsed)
        return;
    m_drawnSize = *parsed;
    m_hero->setInputs(customHeroInputs(m_drawnSize), true);
}

void VXCustomArtboardSizeForm::submit()
{
    // Return reaches this even while the button is disabled, so the texts are parsed here again
    // and an invalid pair does nothing.
    if (const auto size = parsedSize())
        m_onAdd(*size);
}

void VXCustomArtboardSizeForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on each show, so coming back to the page puts the cursor in the width field again.
    m_width->setFocus(Qt::OtherFocusReason);
}
