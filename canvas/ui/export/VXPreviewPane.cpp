/*
 * Shows thumbnails of the artboards to export and decides when the model has to render them.
 * Settings, pause and artboards go in through keys that drop repeated requests, and results come
 * back through an observer that rebuilds the whole card list. Rendering is asked for while the
 * pane is visible; hiding or destroying the pane cancels it. sections() sets the order in which
 * rebuild() lays out the cards.
 */
#include "canvas/ui/export/VXPreviewPane.h"

#include "canvas/ui/export/PreviewCard.h"
#include "model/core/SceneUnits.h"
#include "model/core/VXArtboard.h"
#include "platform/TextOrder.h"
#include "ui/SymbolIcon.h"
#include "ui/TextStyles.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Strictly wider than high, measured in pixels; a square counts as portrait.
bool isLandscape(const VXArtboard &artboard)
{
    return pixelsFromSceneUnits(artboard.size().y) < pixelsFromSceneUnits(artboard.size().x);
}

const QString landscapeSuffix = QStringLiteral(" (landscape)");

} // namespace

VXPreviewPane::VXPreviewPane(std::shared_ptr<VXPreviewPaneViewModel> model, ArtboardsSource artboards,
    VXPreviewSettings settings, ArtboardsSource spanContext, bool paused,
    std::function<void(std::function<void()>)> onCancelHandle, QWidget *parent)
    : QWidget(parent)
    , m_model(std::move(model))
    , m_artboards(std::move(artboards))
    , m_settings(settings)
    , m_spanContext(std::move(spanContext))
    , m_paused(paused)
    , m_onCancelHandle(std::move(onCancelHandle))
{
    setObjectName(QStringLiteral("exportPreviewPane"));
    setFixedWidth(paneWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("exportPreviewPane.empty"));
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch();
    auto *symbol = new QLabel(m_empty);
    symbol->setPixmap(
        SymbolIcon::icon(QStringLiteral("photo.stack"), palette().color(QPalette::PlaceholderText)).pixmap(32, 32));
    symbol->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(symbol);
    auto *text = new QLabel(QStringLiteral("Select artboards to export"), m_empty);
    text->setObjectName(QStringLiteral("exportPreviewPane.emptyText"));
    QFont medium = TextStyles::font(TextStyles::Style::subheadline, text->font());
    medium.setWeight(QFont::Medium);
    text->setFont(medium);
    text->setAlignment(Qt::AlignCenter);
    text->setForegroundRole(QPalette::PlaceholderText);
    emptyLayout->addWidget(text);
    emptyLayout->addStretch();
    layout->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_scroll);

    const QPointer<VXPreviewPane> self(this);
    // The rebuild is queued, so the cards are replaced after the model's notification has returned
    // and not in the middle of its update.
    m_observations.push_back(m_model->registrar().observe(
        { "items", "isRendering" }, [self](ObservationKey, ObservationRegistrar::Phase phase) {
            if (self && phase == ObservationRegistrar::Phase::DidSet)
                QMetaObject::invokeMethod(
                    self,
                    [self] {
                        if (self)
                            self->rebuild();
                    },
                    Qt::QueuedConnection);
        }));
    rebuild();
}

// The model is shared and may live on, so a render still under way is stopped here.
VXPreviewPane::~VXPreviewPane()
{
    m_model->cancel();
}

// Stands for what a render would be asked for: the settings and the artboard ids in their order.
// An edit that keeps the ids keeps the key.
QString VXPreviewPane::passKey() const
{
    QList<QUuid> ids;
    for (const auto &artboard : m_artboards())
        ids << artboard->id();
    return QStringLiteral("%1-%2").arg(qHash(m_settings)).arg(qHash(ids));
}

// Adds the pause state, so pausing and resuming each change the key: 5-9 becomes 5-9-true or
// 5-9-false.
QString VXPreviewPane::requestKey() const
{
    return QStringLiteral("%1-%2").arg(passKey(), m_paused ? QStringLiteral("true") : QStringLiteral("false"));
}

void VXPreviewPane::renderUnlessCurrent()
{
    const QString key = passKey();
    const auto &items = m_model->items();
    // One missing thumbnail, as a cancelled render can leave, is enough to render again. The check
    // for an empty list is needed because all_of is true for one.
    const bool current = m_renderedPassKey == key && !items.isEmpty()
        && std::all_of(items.begin(), items.end(), [](const auto &item) { return item.image.has_value(); });
    if (current)
        return;
    m_renderedPassKey = key;
    m_model->render(m_artboards(), m_settings, m_spanContext());
}

// Acts once for a run of equal keys. showEvent() and hideEvent() reset m_lastKey, so the next
// request after either goes through.
void VXPreviewPane::runKeyedRequest()
{
    const QString key = requestKey();
    if (m_lastKey == key)
        return;
    m_lastKey = key;
    if (m_paused)
        m_model->cancel();
    else
        renderUnlessCurrent();
}

void VXPreviewPane::setSettings(const VXPreviewSettings &settings)
{
    // While the pane is hidden the value is just stored; showEvent() makes the request with
    // whatever is set by then.
    m_settings = settings;
    if (isVisible())
        runKeyedRequest();
}

void VXPreviewPane::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    if (!isVisible())
        return;
    // The keyed request and this change may both ask; the model's wait merges them.
    if (paused)
        m_model->cancel();
    else
        renderUnlessCurrent();
    runKeyedRequest();
}

void VXPreviewPane::artboardsChanged()
{
    if (isVisible())
        runKeyedRequest();
}

void VXPreviewPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // hideEvent() cancelled the render, so the same inputs must be able to ask again. If the
    // thumbnails were already complete, renderUnlessCurrent() still skips the work.
    m_lastKey.reset();
    runKeyedRequest();
    if (m_onCancelHandle) {
        // The function handed out may outlive the pane, so it holds the model weakly.
        const std::weak_ptr<VXPreviewPaneViewModel> weak = m_model;
        m_onCancelHandle([weak] {
            if (const auto model = weak.lock())
                model->cancel();
        });
    }
}

void VXPreviewPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_model->cancel();
    m_lastKey.reset();
}

// The title's suffix decides first, then the first item. sections() sorts the items before it
// asks, so that first item is settled.
bool VXPreviewPane::isLandscapeSection(const QString &title, const QList<VXPreviewPaneViewModel::PreviewItem> &items)
{
    if (title.toLower().endsWith(landscapeSuffix))
        return true;
    if (items.isEmpty())
        return false;
    return isLandscape(*items.first().artboard);
}

QString VXPreviewPane::overlayText(const VXArtboard &artboard) const
{
    // The two-argument arg() fills both places in one pass, so a %2 inside a title stays as text.
    return QStringLiteral("%1 (%2)").arg(
        VXPreviewPaneViewModel::groupTitle(artboard), m_model->languageKey(artboard).name);
}

QList<VXPreviewPane::Section> VXPreviewPane::sections() const
{
    QList<Section> sections;
    for (const auto &item : m_model->items()) {
        const QString title = VXPreviewPaneViewModel::groupTitle(*item.artboard);
        auto found = std::find_if(sections.begin(), sections.end(), [&](const Section &s) { return s.title == title; });
        if (found == sections.end())
            sections.push_back({ title, { item } });
        else
            found->items.push_back(item);
    }
    for (auto &section : sections) {
        // Items that are not variants come first, then language name, portrait before landscape,
        // sequence index with unnumbered artboards last, and finally display name.
        std::stable_sort(section.items.begin(), section.items.end(), [this](const auto &a, const auto &b) {
            const auto ka = m_model->languageKey(*a.artboard);
            const auto kb = m_model->languageKey(*b.artboard);
            if (ka.isVariant != kb.isVariant)
                return !ka.isVariant;
            if (const int byName = TextOrder::localizedCaseInsensitiveCompare(ka.name, kb.name); byName != 0)
                return byName < 0;
            const bool la = isLandscape(*a.artboard);
            const bool lb = isLandscape(*b.artboard);
            if (la != lb)
                return !la;
            const auto &ia = a.artboard->sequenceIndex();
            const auto &ib = b.artboard->sequenceIndex();
            if (ia && ib && *ia != *ib)
                return *ia < *ib;
            if (ia.has_value() != ib.has_value())
                return ia.has_value();
            return TextOrder::localizedCaseInsensitiveCompare(a.artboard->displayName(), b.artboard->displayName()) < 0;
        });
    }
    // Phone (landscape) is compared as Phone, so it lands beside the Phone section, and the
    // orientation check below then puts portrait first.
    const auto baseTitle = [](const QString &title) {
        return title.toLower().endsWith(landscapeSuffix) ? title.left(title.size() - landscapeSuffix.size()) : title;
    };
    std::stable_sort(sections.begin(), sections.end(), [&](const Section &a, const Section &b) {
        if (const int byBase = TextOrder::localizedCaseInsensitiveCompare(baseTitle(a.title), baseTitle(b.title));
            byBase != 0)
            return byBase < 0;
        const bool la = isLandscapeSection(a.title, a.items);
        const bool lb = isLandscapeSection(b.title, b.items);
        if (la != lb)
            return !la;
        return TextOrder::localizedCaseInsensitiveCompare(a.title, b.title) < 0;
    });
    return sections;
}

void VXPreviewPane::rebuild()
{
    // Both conditions are needed: while a render runs with no items yet, the prompt to select
    // artboards stays hidden.
    const bool empty = m_model->items().isEmpty() && !m_model->isRendering();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("exportPreviewPane.list"));
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(10);
    const auto all = sections();
    // Kept apart from m_shownImages, which must go on telling what the previous list showed until
    // the loop ends.
    QSet<qint64> shown;
    for (int s = 0; s < all.size(); ++s) {
        std::optional<VXPreviewPaneViewModel::LanguageKey> previous;
        for (const auto &item : all[s].items) {
            const auto key = m_model->languageKey(*item.artboard);
            // A spacer takes none of the layout's spacing, so it carries the 10 after it.
            if (previous && !(*previous == key))
                layout->addSpacing(16 + layout->spacing());
            previous = key;
            // Only a thumbnail the pane has not drawn yet fades in; rebuilding keeps the others.
            const bool fresh = item.image && !m_shownImages.contains(item.image->cacheKey());
            if (item.image)
                shown.insert(item.image->cacheKey());
            layout->addWidget(
                new PreviewCard(item, overlayText(*item.artboard), !m_settings.includeBackground, fresh, list));
        }
        // The section's closing 12, then the 16 between sections.
        if (s + 1 < all.size())
            layout->addSpacing(12 + 16);
    }
    layout->addStretch();
    // setWidget() deletes the previous list with its cards, so a pointer to a card must not be
    // kept across a rebuild.
    m_scroll->setWidget(list);
    m_list = list;
    // Replaces the set instead of adding to it. An image with key 7 fades in at first and is found
    // here on the next rebuild, so it is drawn at once; if it drops out for one rebuild and
    // returns, it fades in again.
    m_shownImages = std::move(shown);
}
