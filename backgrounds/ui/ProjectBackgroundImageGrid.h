#pragma once

#include "backgrounds/ui/ImagePickerTile.h"

#include <QHash>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class ProjectImageThumbCache;
class QGridLayout;
class QLabel;

// The project's own background images, two to a row. Each tile loads its thumbnail and
// pixel size from its file through the shared thumbnail cache when it comes on screen;
// its context menu offers "Delete from Project…" when the host allows deletion.
class ProjectBackgroundImageGrid : public QWidget
{
    Q_OBJECT

public:
    struct Inputs {
        std::optional<QString> title;
        QList<QUrl> urls;
        std::function<void(const QUrl &)> onURLSelected;
        // Absent: the tiles offer no delete command.
        std::function<void(const QUrl &)> onDeleteURL;
        std::optional<QString> currentImageName;
        QHash<QString, int> usageCounts;
    };

    static constexpr int columns = 2;

    explicit ProjectBackgroundImageGrid(
        Inputs inputs, ProjectImageThumbCache *cache = nullptr, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    [[nodiscard]] const std::vector<ImagePickerTile *> &tiles() const { return m_tiles; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }
    // The tile's context menu actions, by text; empty without onDeleteURL.
    [[nodiscard]] QStringList menuTexts(const ImagePickerTile *tile) const;
    // Runs the tile's "Delete from Project…".
    void requestDeletion(const ImagePickerTile *tile);
    [[nodiscard]] static QString deleteMenuText() { return QStringLiteral("Delete from Project\u2026"); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Item {
        QUrl url;
        ImagePickerTile *tile;
        std::optional<int> pixelWidth;
        std::optional<int> pixelHeight;
    };

    void rebuild();
    void load(ImagePickerTile *tile);
    void refreshTip(Item &item);
    [[nodiscard]] Item *item(const ImagePickerTile *tile);

    Inputs m_inputs;
    ProjectImageThumbCache *m_cache;
    QLabel *m_title;
    QWidget *m_body;
    QGridLayout *m_grid;
    std::vector<ImagePickerTile *> m_tiles;
    std::multimap<QString, Item> m_items;
};
