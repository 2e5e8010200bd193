/*
 * Shows a list of image URLs as tiles that report clicks and deletions to the host through the
 * callbacks in m_inputs. The constructor and setInputs both end in rebuild, which keeps the tile
 * and the known pixel size of a URL whose path was listed before and lays the whole grid out
 * again. Thumbnails are requested while the grid is visible: by rebuild for a grid on screen, by
 * showEvent for one filled while hidden. A result finds its entry again through m_items, which
 * ties each tile to its URL and size.
 */
#include "backgrounds/ui/ProjectBackgroundImageGrid.h"

#include "backgrounds/BackgroundImageTip.h"
#include "backgrounds/ProjectImageThumbCache.h"
#include "backgrounds/ui/PickerStyle.h"
#include "model/core/ImageRef.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

// A cache passed in is not owned and must outlive the grid; null selects the shared one.
ProjectBackgroundImageGrid::ProjectBackgroundImageGrid(Inputs inputs, ProjectImageThumbCache *cache, QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_cache(cache ? cache : &ProjectImageThumbCache::shared())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    m_title = PickerStyle::label(QString(), PickerStyle::TextStyle::subheadline);
    header->addWidget(m_title);
    header->addStretch(1);
    layout->addLayout(header);
    m_body = new QWidget;
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(10);
    // Equal stretch splits the width evenly, also when a lone image leaves the second column
    // empty.
    for (int column = 0; column < columns; ++column) {
        m_grid->setColumnStretch(column, 1);
        m_grid->setColumnMinimumWidth(column, 10);
    }
    layout->addWidget(m_body);
    rebuild();
}

void ProjectBackgroundImageGrid::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void ProjectBackgroundImageGrid::rebuild()
{
    m_title->setVisible(m_inputs.title.has_value());
    m_title->setText(m_inputs.title.value_or(QString()));

    // Whatever is left in previous after the loop is no longer listed. The map allows equal keys
    // because a path may be listed twice; each entry then takes a kept tile of its own, since
    // erase stops the second from reusing the first one's.
    std::multimap<QString, Item> previous;
    previous.swap(m_items);
    m_tiles.clear();
    // This frees the layout's items, not their widgets, so kept tiles can be placed again.
    while (m_grid->count() > 0)
        delete m_grid->takeAt(0);
    for (const QUrl &url : std::as_const(m_inputs.urls)) {
        Item entry { url, nullptr, std::nullopt, std::nullopt };
        if (const auto kept = previous.find(url.path()); kept != previous.end()) {
            entry = kept->second;
            entry.url = url;
            previous.erase(kept);
        } else {
            entry.tile = new ImagePickerTile(ImagePickerTile::Look::project, m_body);
            entry.tile->setContextMenuPolicy(Qt::CustomContextMenu);
            // Tied to the tile, which lives inside this grid, so a rebuild's disconnect keeps it.
            connect(entry.tile, &QWidget::customContextMenuRequested, entry.tile, [this, tile = entry.tile](QPoint at) {
                const QStringList texts = menuTexts(tile);
                QMenu menu;
                for (const QString &text : texts)
                    menu.addAction(text);
                if (!texts.isEmpty() && menu.exec(tile->mapToGlobal(at)))
                    requestDeletion(tile);
            });
        }
        ImagePickerTile *tile = entry.tile;
        // A kept tile still has the click handler of the last build; without this, one click would
        // report twice.
        tile->disconnect(this, nullptr);
        const QString name = lastPathComponent(url);
        tile->setAccessibleName(name);
        // Compared by file name, so two URLs in different folders that share a name are both
        // marked.
        tile->setSelected(m_inputs.currentImageName && *m_inputs.currentImageName == name);
        connect(tile, &QAbstractButton::clicked, this, [this, url] {
            if (m_inputs.onURLSelected)
                m_inputs.onURLSelected(url);
        });
        auto placed = m_items.emplace(url.path(), entry);
        refreshTip(placed->second);
        // The size before push_back is the tile's index: the fifth tile has index 4 and goes to
        // row 2, column 0.
        m_grid->addWidget(tile, int(m_tiles.size()) / columns, int(m_tiles.size()) % columns);
        m_tiles.push_back(tile);
        tile->show();
        if (isVisible())
            load(tile);
    }
    // Later: the tile's own menu may be what removed it.
    for (auto &[path, gone] : previous) {
        gone.tile->hide();
        gone.tile->deleteLater();
    }
}

// The pointer returned is good until the next rebuild, which replaces m_items.
ProjectBackgroundImageGrid::Item *ProjectBackgroundImageGrid::item(const ImagePickerTile *tile)
{
    for (auto &[path, entry] : m_items) {
        if (entry.tile == tile)
            return &entry;
    }
    return nullptr;
}

void ProjectBackgroundImageGrid::refreshTip(Item &entry)
{
    // The size is empty until the thumbnail arrives, so the tip is set once by rebuild and again
    // by load.
    const QString name = lastPathComponent(entry.url);
    const int usage = m_inputs.usageCounts.value(name, 0);
    entry.tile->setTipText(BackgroundImageTip::text(name, entry.pixelWidth, entry.pixelHeight, usage));
}

QStringList ProjectBackgroundImageGrid::menuTexts(const ImagePickerTile *) const
{
    if (!m_inputs.onDeleteURL)
        return {};
    return { deleteMenuText() };
}

void ProjectBackgroundImageGrid::requestDeletion(const ImagePickerTile *tile)
{
    if (const Item *entry = item(tile); entry && m_inputs.onDeleteURL)
        m_inputs.onDeleteURL(entry->url);
}

void ProjectBackgroundImageGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    for (ImagePickerTile *tile : m_tiles)
        load(tile);
}

void ProjectBackgroundImageGrid::load(ImagePickerTile *tile)
{
    const Item *entry = item(tile);
    if (!entry)
        return;
    const QString path = entry->url.toLocalFile();
    QPointer<ProjectBackgroundImageGrid> self(this);
    QPointer<ImagePickerTile> target(tile);
    // A tile that went away still fills the cache; only a live one takes the result.
    m_cache->makeThumbnail(path, ProjectImageThumbCache::tileMaxPixel, [self, target](ProjectImageThumbResult result) {
        if (!self || !target)
            return;
        // Looked up afresh because a rebuild may have replaced the entries since the request. A
        // removed tile still waiting for its deletion has no entry, and its result is dropped.
        Item *shown = self->item(target);
        if (!shown)
            return;
        shown->pixelWidth = result.pixelWidth;
        shown->pixelHeight = result.pixelHeight;
        target->setThumbnail(result.thumbnail);
        self->refreshTip(*shown);
    });
}
