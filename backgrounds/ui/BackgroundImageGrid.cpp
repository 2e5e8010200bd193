/*
 * Turns a set of inputs into a header, a body of image tiles and a message for the empty case. The
 * constructor builds the fixed widgets once; rebuild() then matches tiles to images by id, and
 * place() puts them into the layout in input order. Clicks go straight to the callback in
 * m_inputs, so the mark moves only when the host passes new inputs.
 */
#include "backgrounds/ui/BackgroundImageGrid.h"

#include "backgrounds/BackgroundImageTip.h"
#include "backgrounds/ui/PickerStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BackgroundImageGrid::BackgroundImageGrid(Inputs inputs, QWidget *parent)
    : BackgroundImageGrid(std::move(inputs), ImagePickerTile::Look::square, parent)
{
}

// The look is fixed here and decides which layout exists: a strip creates m_stack, any other look
// m_grid. The other pointer stays null, and place() relies on that to tell them apart.
BackgroundImageGrid::BackgroundImageGrid(Inputs inputs, ImagePickerTile::Look look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_inputs(std::move(inputs))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *header = new QHBoxLayout;
    m_title = PickerStyle::label(m_inputs.title, PickerStyle::TextStyle::subheadline);
    m_progress = PickerStyle::smallProgress();
    header->addWidget(m_title);
    header->addWidget(m_progress);
    header->addStretch(1);
    layout->addLayout(header);
    m_body = new QWidget;
    if (look == ImagePickerTile::Look::strip) {
        m_stack = new QVBoxLayout(m_body);
        m_stack->setSpacing(10);
        m_stack->setContentsMargins(0, 0, 0, 0);
    } else {
        m_grid = new QGridLayout(m_body);
        m_grid->setHorizontalSpacing(8);
        m_grid->setVerticalSpacing(12);
        m_grid->setContentsMargins(0, 0, 0, 0);
        for (int column = 0; column < columns; ++column) {
            m_grid->setColumnStretch(column, 1);
            m_grid->setColumnMinimumWidth(column, 10);
        }
    }
    layout->addWidget(m_body);
    m_empty = PickerStyle::label(m_inputs.emptyMessage, PickerStyle::TextStyle::caption);
    QFont italic = m_empty->font();
    italic.setItalic(true);
    m_empty->setFont(italic);
    layout->addWidget(m_empty);
    rebuild();
}

void BackgroundImageGrid::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    rebuild();
}

void BackgroundImageGrid::rebuild()
{
    m_title->setText(m_inputs.title);
    m_empty->setText(m_inputs.emptyMessage);
    m_progress->setVisible(m_inputs.isLoading);
    // While loading, the body stays visible even without images, so the empty message does not
    // flash up before the first result.
    const bool showsGrid = !m_inputs.images.empty() || m_inputs.isLoading;
    m_body->setVisible(showsGrid);
    m_empty->setVisible(!showsGrid);

    // Takes over the old tiles; whatever is still in here after the loop belongs to images that
    // are gone. A multimap lets images with the same id have a tile each.
    std::multimap<QString, ImagePickerTile *> previous;
    previous.swap(m_tilesByID);
    m_tiles.clear();
    for (const Image &image : m_inputs.images) {
        ImagePickerTile *tile = nullptr;
        if (const auto kept = previous.find(image.id); kept != previous.end()) {
            tile = kept->second;
            // A tile taken once must not be found again: with ids a, a and one old tile for a, the
            // second image gets a new tile.
            previous.erase(kept);
        } else {
            tile = new ImagePickerTile(m_look, m_body);
        }
        // Drops the click handler of the previous round; without this a kept tile would report its
        // old image as well as the new one.
        tile->disconnect(this);
        const int usage = m_inputs.usageCounts.value(image.name, 0);
        tile->setThumbnail(image.thumbnail);
        tile->setCaption(m_look == ImagePickerTile::Look::square ? image.displayName : QString());
        tile->setAccessibleName(image.displayName);
        tile->setSelected(m_inputs.currentImageName && *m_inputs.currentImageName == image.name);
        tile->setTipText(BackgroundImageTip::text(image.displayName, image.pixelWidth, image.pixelHeight, usage));
        // The image is captured by value because setInputs() may replace the vector it came from.
        connect(tile, &QAbstractButton::clicked, this, [this, image] {
            if (m_inputs.onImageSelected)
                m_inputs.onImageSelected(image);
        });
        m_tilesByID.emplace(image.id, tile);
        m_tiles.push_back(tile);
    }
    // Later: the click that led here may still be running in the tile.
    for (auto &[id, tile] : previous) {
        tile->hide();
        tile->deleteLater();
    }
    place();
}

void BackgroundImageGrid::place()
{
    QLayout *layout = m_grid ? static_cast<QLayout *>(m_grid) : static_cast<QLayout *>(m_stack);
    // Deleting a layout item leaves its widget alive, so the kept tiles can be added again in
    // their new order.
    while (layout->count() > 0)
        delete layout->takeAt(0);
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_grid)
            m_grid->addWidget(m_tiles[i], int(i) / columns, int(i) % columns);
        else
            m_stack->addWidget(m_tiles[i]);
        // Needed for new tiles: a child created under a visible parent starts hidden.
        m_tiles[i]->show();
    }
}
