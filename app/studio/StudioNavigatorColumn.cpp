/*
 * Lays the sidebar out as a vertical split of two panes, each holding a placeholder in the slot
 * for its main view. The constructor builds the whole tree; setLanguageList() and
 * setFrameNavigator() later swap the real views in through the layout of the pane that holds the
 * slot. Button clicks go straight to the two callbacks given at construction. The divider position
 * is read from the user defaults while building and written back on each move, so a column built
 * later starts where the last drag ended.
 */
#include "app/studio/StudioNavigatorColumn.h"

#include "app/studio/StudioColumnLayout.h"
#include "app/studio/StudioPlaceholder.h"
#include "app/studio/StudioSidebarAddButton.h"
#include "app/studio/VXStudioView.h"
#include "canvas/ui/titles/VXAddArtboardButton.h"
#include "platform/UserDefaults.h"
#include "ui/GMTooltip.h"
#include "ui/RichTipContent.h"
#include "ui/RichTipModifier.h"
#include "ui/StudioChrome.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"
#include "ui/ThemedPaletteColor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// With the padding below, the header takes 8 + 28 + 4 = 40 points above the language list.
constexpr int headerRowHeight = 28;
constexpr int headerPaddingSide = 8;
constexpr int headerPaddingBottom = 4;

// Before the first layout the sidebar's height is not known: the document window's.
constexpr int sidebarHeightHint = 860;

// The header's "info.circle" symbol, 12 points with 4 of leading padding, in the
// secondary ink of the theme it is drawn in.
class InfoSymbol final : public QWidget
{
public:
    static constexpr int side = 12;
    static constexpr int leadingPadding = 4;

    using QWidget::QWidget;
    // The leading padding is part of the widget, 4 + 12 = 16 points wide, so the tooltip attached
    // to it covers the gap as well.
    QSize sizeHint() const override { return { leadingPadding + side, side }; }

protected:
    // The scheme is asked for at each paint, so no ink is kept that a theme change could leave
    // stale. In the 28 point header row the symbol's top lands at (28 - 12) / 2 = 8.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor ink = StudioChrome::secondaryInkColor(ThemedPaletteColor::currentScheme());
        SymbolIcon::icon(QStringLiteral("info.circle"), ink)
            .paint(&painter, QRect(leadingPadding, (height() - side) / 2, side, side));
    }
};
} // namespace

// The framed test comes first, so a framed column takes the same kind of fill in either scheme.
// Unframed, the light scheme has a colour of its own and anything else falls through to the dark
// fill.
std::optional<QColor> StudioNavigatorColumn::backdropColor(bool framed, StudioChrome::ColorScheme scheme)
{
    // The chrome around the framed card, flat as the card's surround paints it.
    if (framed)
        return StudioChrome::chromeBackgroundFill(scheme, true);
    if (scheme == StudioChrome::ColorScheme::light)
        return StudioChrome::lightChromeColor();
    // The sidebar material, as the dark chrome paints it.
    return StudioChrome::chromeBackgroundFill(StudioChrome::ColorScheme::dark, false);
}

// Both callbacks must be callable: an empty std::function throws when its button is clicked. They
// are connected with the column as context, so they are dropped when it is destroyed.
StudioNavigatorColumn::StudioNavigatorColumn(bool framed, std::shared_ptr<Scheduler> scheduler,
    std::function<void()> onAddLocalization, std::function<void()> onAddArtboard, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("studio.navigatorColumn"));
    setMinimumWidth(StudioColumnLayout::navigatorMinimumWidth);
    setMaximumWidth(StudioColumnLayout::navigatorMaximumWidth);
    // A child widget fills its background from its own palette only with this set; without it the
    // parent would show through.
    setAutoFillBackground(true);
    // `framed` is captured by value because the function can be called after the constructor has
    // returned.
    ThemedPaletteColor::attach(
        this, [framed](StudioChrome::ColorScheme scheme) { return backdropColor(framed, scheme); });

    auto *localizations = new QWidget(this);
    localizations->setObjectName(QStringLiteral("studio.localizationsPane"));
    localizations->setMinimumHeight(StudioColumnLayout::localizationsPaneMinimumHeight);
    auto *headerRow = new QWidget(localizations);
    headerRow->setObjectName(QStringLiteral("studio.localizationsHeader"));
    headerRow->setFixedHeight(headerRowHeight);
    auto *header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(tr("Localizations"), headerRow);
    title->setObjectName(QStringLiteral("studio.localizationsTitle"));
    TextStyles::apply(title, TextStyles::Style::callout);
    // The weight is changed on the font the label has after the style was applied, so the style's
    // other font settings stay.
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    // QLabel draws its text with the WindowText role, so the ink has to go there.
    ThemedPaletteColor::attach(
        title, [](StudioChrome::ColorScheme scheme) { return std::optional(StudioChrome::secondaryInkColor(scheme)); },
        QPalette::WindowText);
    auto *info = new InfoSymbol(headerRow);
    info->setObjectName(QStringLiteral("studio.localizationsInfo"));
    // The symbol is painted, not text, so this name is what a screen reader has to announce.
    info->setAccessibleName(tr("What are Localizations?"));
    GMTooltip::Config tip;
    tip.title = tr("Localizations");
    tip.message = tr("Localizations are additional languages that adopt your source design. Design once in your "
                     "source language, then add additional localizations. Glimmet handles the rest for you.");
    tip.preferredEdge = Qt::RightEdge;
    GMTooltip::attach(info, tip);
    // The scheduler is moved into the button here, so nothing further down may use the parameter.
    m_addLocalizationButton = new StudioSidebarAddButton(tr("Add Localization"), std::move(scheduler), headerRow);
    m_addLocalizationButton->setObjectName(QStringLiteral("studio.addLocalizationButton"));
    connect(m_addLocalizationButton, &QToolButton::clicked, this, std::move(onAddLocalization));
    RichTipModifier::attach(m_addLocalizationButton, RichTipContent { tr("Add a new translation for all artboards") });
    header->addWidget(title);
    header->addWidget(info);
    // The stretch keeps the title and the symbol at the left and pushes the add button to the
    // right edge.
    header->addStretch();
    header->addWidget(m_addLocalizationButton);
    auto *localizationsLayout = new QVBoxLayout(localizations);
    localizationsLayout->setContentsMargins(0, 0, 0, 0);
    localizationsLayout->setSpacing(0);
    // The system's padding on three sides and 4 points under the row.
    auto *headerPadding = new QVBoxLayout;
    headerPadding->setContentsMargins(headerPaddingSide, headerPaddingSide, headerPaddingSide, headerPaddingBottom);
    headerPadding->addWidget(headerRow);
    localizationsLayout->addLayout(headerPadding);
    // Stands in until setLanguageList(). The stretch of 1 gives it the height the header leaves
    // over.
    m_languageListSlot = new StudioPlaceholder(QStringLiteral("studio.languageList"), tr("Languages"), localizations);
    localizationsLayout->addWidget(m_languageListSlot, 1);

    auto *navigator = new QWidget(this);
    navigator->setObjectName(QStringLiteral("studio.navigatorPane"));
    navigator->setMinimumHeight(StudioColumnLayout::navigatorPaneMinimumHeight);
    auto *navigatorLayout = new QVBoxLayout(navigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 16);
    // The add bar keeps 8 points above it and 16 below.
    navigatorLayout->setSpacing(8);
    m_navigatorSlot = new StudioPlaceholder(QStringLiteral("studio.frameNavigator"), tr("Artboards"), navigator);
    navigatorLayout->addWidget(m_navigatorSlot, 1);
    m_addArtboardButton = new VXAddArtboardButton(navigator);
    // With this policy Qt builds the context menu from the button's own actions, so adding the
    // action below is enough to show it.
    m_addArtboardButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_resizePromptAction = new QAction(tr("Update iPhone Screenshots for the App Store\u2026"), m_addArtboardButton);
    m_resizePromptAction->setObjectName(QStringLiteral("studio.resizePromptMenuItem"));
    m_addArtboardButton->addAction(m_resizePromptAction);
    connect(m_addArtboardButton, &QToolButton::clicked, this, std::move(onAddArtboard));
    // The alignment keeps the button at its preferred width instead of stretching it across the
    // pane.
    navigatorLayout->addWidget(m_addArtboardButton, 0, Qt::AlignHCenter);

    m_sidebarSplit = new QSplitter(Qt::Vertical, this);
    m_sidebarSplit->setObjectName(QStringLiteral("studio.sidebarSplit"));
    // A drag stops at the panes' minimum heights and cannot fold either one away.
    m_sidebarSplit->setChildrenCollapsible(false);
    m_sidebarSplit->addWidget(localizations);
    m_sidebarSplit->addWidget(navigator);
    // Index 1 is the navigator pane: it takes the extra height when the window grows, while the
    // localizations pane keeps its own.
    m_sidebarSplit->setStretchFactor(1, 1);
    // One divider position for every studio window, kept across launches.
    const QByteArray saved = UserDefaults::standard().dataValue(VXStudioView::sidebarSplitKey);
    // restoreState() returns false for data it cannot read, so a damaged value ends in the default
    // split just as a missing one does. Both panes must already be in the splitter, since sizes go
    // by index. The two sizes add up to the hint: an ideal of 300 would give 300 and 560, which
    // the splitter scales to its real height.
    if (saved.isEmpty() || !m_sidebarSplit->restoreState(saved)) {
        const int ideal = StudioColumnLayout::localizationsPaneIdealHeight(sidebarHeightHint);
        m_sidebarSplit->setSizes({ ideal, sidebarHeightHint - ideal });
    }
    // QSplitter emits this when the handle is moved, not for setSizes() or restoreState(), so
    // building a column does not overwrite the stored position.
    connect(m_sidebarSplit, &QSplitter::splitterMoved, this,
        [this] { UserDefaults::standard().setValue(VXStudioView::sidebarSplitKey, m_sidebarSplit->saveState()); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sidebarSplit);
}

// `list` must not be null, nor the widget already in the slot, since that one is deleted here. The
// pane becomes the list's parent and so its owner. A further call with another widget replaces the
// earlier one in the same way.
void StudioNavigatorColumn::setLanguageList(QWidget *list)
{
    // The cast holds because the constructor gives this pane a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(m_languageListSlot->parentWidget()->layout());
    list->setParent(m_languageListSlot->parentWidget());
    // The layout hands back the item that held the placeholder; it is ours to delete.
    delete layout->replaceWidget(m_languageListSlot, list);
    // Only now may the old widget go: replaceWidget() has to find it in the layout first.
    delete m_languageListSlot;
    m_languageListSlot = list;
    layout->setStretchFactor(list, 1);
}

// Works as setLanguageList() does, with the same demands on its argument. The new widget takes
// over the placeholder's index in the layout, so the add button stays beneath it.
void StudioNavigatorColumn::setFrameNavigator(QWidget *navigator)
{
    auto *layout = static_cast<QVBoxLayout *>(m_navigatorSlot->parentWidget()->layout());
    navigator->setParent(m_navigatorSlot->parentWidget());
    // The layout hands back the item that held the placeholder; it is ours to delete.
    delete layout->replaceWidget(m_navigatorSlot, navigator);
    delete m_navigatorSlot;
    // The slot now points at the live navigator, which is how a later call finds the pane and the
    // widget to replace.
    m_navigatorSlot = navigator;
    layout->setStretchFactor(navigator, 1);
}
