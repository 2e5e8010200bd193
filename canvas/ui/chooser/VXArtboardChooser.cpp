/*
 * Shows one page at a time inside a scroll area and swaps it on navigation. Clicks, digit keys and
 * Escape change m_state first; showPage() then drops the current page, builds a new one from that
 * state and runs the entrance transition. A family's selected preset lives in m_state, outside the
 * page, so the page itself can be thrown away. Results leave through the callbacks in m_inputs,
 * which have to be set, since calling an empty std::function throws.
 */
#include "canvas/ui/chooser/VXArtboardChooser.h"

#include "canvas/chooser/ArtboardChooserMotion.h"
#include "canvas/ui/chooser/ArtboardDeviceTile.h"
#include "canvas/ui/chooser/ArtboardHero.h"
#include "canvas/ui/chooser/VXArtboardFormatDetail.h"
#include "canvas/ui/chooser/VXCustomArtboardSizeForm.h"
#include "ui/TextStyles.h"
#include "ui/ThemedSymbolIcon.h"
#include "ui/UiServices.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int chooserWidth = 400;
constexpr int chooserPadding = 18;
// How far a new page travels sideways. It has to stay within chooserPadding, because it is
// subtracted from a margin: 18 - 14 leaves 4.
constexpr int chooserSlide = 14;

} // namespace

VXArtboardChooser::VXArtboardChooser(Inputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("studio.artboardChooser.sheet"));
    setFixedWidth(chooserWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent, as setWidget() takes ownership. Its layout is installed before
    // that call, which QScrollArea requires.
    m_pageHolder = new QWidget;
    m_pageHolder->setAutoFillBackground(false);
    m_pageLayout = new QVBoxLayout(m_pageHolder);
    m_pageLayout->setContentsMargins(chooserPadding, chooserPadding, chooserPadding, chooserPadding);
    m_scroll->setWidget(m_pageHolder);
    layout->addWidget(m_scroll);

    // A child of the sheet but outside its layout, so it floats over the scroll area;
    // resizeEvent() places it.
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(QStringLiteral("studio.artboardChooser.close"));
    ThemedSymbolIcon::attachSecondary(m_closeButton, QStringLiteral("xmark.circle.fill"));
    m_closeButton->setIconSize(QSize(22, 22));
    m_closeButton->setFixedSize(28, 28);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setAccessibleName(tr("Close"));
    m_closeButton->setToolTip(tr("Close"));
    // Without a symbol image, a plain cross keeps the button recognisable.
    if (m_closeButton->icon().isNull())
        m_closeButton->setText(QStringLiteral("\u2715"));
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_inputs.onClose(); });

    m_transition = new QVariantAnimation(this);
    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    // Comes last, because showPage() uses the page layout, the close button and the transition.
    showPage();
}

QHash<QString, ArtboardSizePreset> VXArtboardChooser::catalogPresets()
{
    QHash<QString, ArtboardSizePreset> presets;
    // If two entries shared an id, the later one would replace the earlier.
    for (const auto &preset : ArtboardSizePreset::all())
        presets.insert(preset.id, preset);
    return presets;
}

QSize VXArtboardChooser::sizeHint() const
{
    // The holder's hint already includes the padding and depends on the page shown, so the hinted
    // height differs from page to page.
    const int pageHeight = m_pageHolder->sizeHint().height();
    return { chooserWidth, pageHeight };
}

void VXArtboardChooser::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At the fixed width this is x = 400 - 18 - 28 = 354, in line with the page's padding.
    m_closeButton->move(width() - chooserPadding - m_closeButton->width(), chooserPadding);
    m_closeButton->raise();
}

void VXArtboardChooser::keyPressEvent(QKeyEvent *event)
{
    // Escape arrives here when the focused widget and the page let it pass. Combined with a
    // modifier it is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        handleExitCommand();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool VXArtboardChooser::eventFilter(QObject *watched, QEvent *event)
{
    // Masking KeypadModifier lets a digit from the number pad count like one from the top row,
    // while Ctrl or Shift combinations pass on. Keys that yield no single character, such as the
    // arrows, are skipped.
    if (watched == m_page && event->type() == QEvent::KeyPress
        && m_state.page() == ArtboardChooserState::Page::devices) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && text.size() == 1) {
            for (auto *tile : m_page->findChildren<ArtboardDeviceTile *>()) {
                if (tile->shortcutKey() == text[0]) {
                    // The click swaps the page and schedules this tile for deletion, so the search
                    // ends here.
                    tile->click();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VXArtboardChooser::openFamily(const QString &familyID)
{
    // The format page dereferences its family, so an unknown id must not reach the state.
    if (!ArtboardChooserFamily::withID(familyID))
        return;
    m_state.openFamily(familyID);
    showPage();
}

void VXArtboardChooser::openCustomSize()
{
    m_state.openCustomSize();
    showPage();
}

void VXArtboardChooser::navigateBack()
{
    m_state.navigateBack();
    showPage();
}

void VXArtboardChooser::handleExitCommand()
{
    // True asks for the sheet to close; false means the state has dealt with the command, and the
    // page is rebuilt from it.
    if (m_state.handleExitCommand()) {
        m_inputs.onClose();
        return;
    }
    showPage();
}

void VXArtboardChooser::finishAnimations()
{
    // Jumping to the end delivers the value 1, and reaching the end stops the animation and emits
    // finished. The handlers set up in showPage() thus leave the page opaque, unshifted and
    // without its effect.
    if (m_transition->state() != QAbstractAnimation::Stopped)
        m_transition->setCurrentTime(m_transition->totalDuration());
    if (m_page) {
        for (auto *hero : m_page->findChildren<ArtboardHero *>())
            hero->finishAnimations();
    }
}

QWidget *VXArtboardChooser::makeDeviceList()
{
    // Parentless until showPage() puts it into the page layout.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("studio.artboardChooser.devices"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *heading = new QLabel(tr("Add Artboard"), page);
    heading->setObjectName(QStringLiteral("studio.artboardChooser.heading"));
    QFont headingFont = TextStyles::font(TextStyles::Style::title3, heading->font());
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setVerticalSpacing(6);
    ArtboardDeviceTile *first = nullptr;
    // Scoped to the device list: the digits reach it from its focused tile and are gone with it.
    page->installEventFilter(this);
    int index = 0;
    for (const auto &family : ArtboardChooserFamily::all()) {
        auto *tile = new ArtboardDeviceTile(family.symbol, family.title, family.shortcut, page);
        tile->setObjectName(QStringLiteral("studio.artboardChooser.device.") + family.id);
        // A copy for the handler, which runs long after the loop has ended.
        const QString id = family.id;
        connect(tile, &QAbstractButton::clicked, this, [this, id] { openFamily(id); });
        // Two columns, filled row by row: index 3 goes to row 1, column 1.
        grid->addWidget(tile, index / 2, index % 2);
        if (!first)
            first = tile;
        ++index;
    }
    auto *stack = new QVBoxLayout;
    stack->setSpacing(6);
    stack->addLayout(grid);
    // The same tile type as the families use, so the shortcut search in eventFilter() finds it
    // too.
    auto *custom = new ArtboardDeviceTile(
        QStringLiteral("rectangle.dashed"), tr("Custom Size\u2026"), ArtboardChooserState::customShortcut, page);
    custom->setObjectName(QStringLiteral("studio.artboardChooser.custom"));
    connect(custom, &QAbstractButton::clicked, this, &VXArtboardChooser::openCustomSize);
    stack->addWidget(custom);
    layout->addLayout(stack);
    layout->addStretch(1);
    // Focus given to the page lands on the first tile; showPage() relies on this.
    if (first)
        page->setFocusProxy(first);
    return page;
}

void VXArtboardChooser::showPage()
{
    if (m_page) {
        // The old page leaves at once.
        m_page->hide();
        // Deferred, because this can run inside a click handler of a widget on that page. Deleting
        // at once would destroy the button while its signal is still being delivered.
        m_page->deleteLater();
        m_page = nullptr;
    }
    QWidget *page = nullptr;
    switch (m_state.page()) {
    case ArtboardChooserState::Page::devices:
        page = makeDeviceList();
        break;
    case ArtboardChooserState::Page::custom:
        page = new VXCustomArtboardSizeForm(
            [this] { navigateBack(); }, [this](const CustomArtboardSize &size) { m_inputs.onAddCustom(size); });
        break;
    case ArtboardChooserState::Page::format: {
        const ArtboardChooserFamily *family = ArtboardChooserFamily::withID(m_state.familyID());
        VXArtboardFormatDetail::Inputs inputs;
        inputs.family = family;
        // A pointer to the sheet's own hash, so the presets are not copied for each page, unlike
        // the id set below.
        inputs.presets = &m_inputs.presets;
        inputs.existingPresetIDs = m_inputs.existingPresetIDs;
        // The page keeps no selection of its own: this function and the next both go to m_state
        // for this family.
        inputs.selectedPresetID = [this, family] { return m_state.selectedPresetID(*family); };
        inputs.setSelectedPresetID = [this, family](const QString &id) { m_state.setSelectedPresetID(family->id, id); };
        inputs.onBack = [this] { navigateBack(); };
        inputs.onAdd = [this](const ArtboardSizePreset &preset) { m_inputs.onAddPreset(preset); };
        page = new VXArtboardFormatDetail(std::move(inputs));
        break;
    }
    }
    m_page = page;
    m_pageLayout->addWidget(page);
    // The close button sits over the page's top-trailing corner.
    m_closeButton->raise();

    // Insertion: a fade, with a 14-pt slide from the side of the move unless motion is reduced.
    const bool reduce = UiServices::isMotionReduced();
    const auto &motion = ArtboardChooserMotion::page(reduce);
    auto *effect = new QGraphicsOpacityEffect(page);
    // Transparent before it is shown, so the page does not flash at full strength ahead of the
    // fade.
    effect->setOpacity(0);
    page->setGraphicsEffect(effect);
    const int slide = reduce ? 0 : (m_state.isMovingForward() ? chooserSlide : -chooserSlide);
    m_transition->stop();
    // Drops the previous page's handlers before curve and duration change: they hold that page's
    // effect, which is deleted once its transition has finished. Left connected, they would also
    // pile up with each page.
    m_transition->disconnect(this);
    m_transition->setEasingCurve(motion.curve);
    m_transition->setDuration(int(motion.duration.count()));
    // The effect belongs to the page and dies with it, so checking the page covers both while the
    // transition runs.
    const QPointer<QWidget> guarded(page);
    connect(m_transition, &QVariantAnimation::valueChanged, this, [this, guarded, effect, slide](const QVariant &v) {
        if (!guarded)
            return;
        const double t = v.toDouble();
        effect->setOpacity(t);
        // Added on one side and taken off the other, the offset moves the page without changing
        // its width. Going forward, t = 0 gives margins of 32 and 4, t = 0.5 gives 25 and 11, t =
        // 1 gives 18 and 18. Going back starts at 4 and 32.
        const int offset = int(std::lround(slide * (1 - t)));
        m_pageLayout->setContentsMargins(
            chooserPadding + offset, chooserPadding, chooserPadding - offset, chooserPadding);
    });
    connect(m_transition, &QVariantAnimation::finished, this, [guarded] {
        // Removing the effect also deletes it, and the page paints directly again.
        if (guarded)
            guarded->setGraphicsEffect(nullptr);
    });
    // Started after both handlers are connected, so they see the run from its first value to its
    // end.
    m_transition->start();
    page->show();
    // The format page takes focus in its own showEvent(), so it is left alone here.
    if (m_state.page() == ArtboardChooserState::Page::devices)
        page->setFocus(Qt::OtherFocusReason);
}
