#pragma once

#include "backgrounds/BackgroundImageProvider.h"
#include "backgrounds/ui/ImagePickerTile.h"

#include <QHash>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;

// A titled section of built-in background images as tiles of four to a row, the image in
// use marked; a click hands the image to the host. It owns no data: a new set of inputs
// rebuilds the tiles, keeping the hover state of the images that stay.
class BackgroundImageGrid : public QWidget
{
    Q_OBJECT

public:
    using Image = BackgroundImageProvider::BackgroundImage;
    struct Inputs {
        QString title;
        std::vector<Image> images;
        bool isLoading = false;
        std::function<void(const Image &)> onImageSelected;
        std::optional<QString> currentImageName;
        QString emptyMessage;
        QHash<QString, int> usageCounts;
    };

    static constexpr int columns = 4;

    explicit BackgroundImageGrid(Inputs inputs, QWidget *parent = nullptr);

    void setInputs(Inputs inputs);
    [[nodiscard]] const Inputs &inputs() const { return m_inputs; }
    // The tiles in display order.
    [[nodiscard]] const std::vector<ImagePickerTile *> &tiles() const { return m_tiles; }
    [[nodiscard]] QWidget *progressIndicator() const { return m_progress; }
    // Shown only when there are no images and nothing is loading.
    [[nodiscard]] QLabel *emptyLabel() const { return m_empty; }
    [[nodiscard]] QLabel *titleLabel() const { return m_title; }

protected:
    BackgroundImageGrid(Inputs inputs, ImagePickerTile::Look look, QWidget *parent);

private:
    void rebuild();
    void place();

    const ImagePickerTile::Look m_look;
    Inputs m_inputs;
    QLabel *m_title;
    QWidget *m_progress;
    QLabel *m_empty;
    QWidget *m_body;
    QGridLayout *m_grid = nullptr;
    QVBoxLayout *m_stack = nullptr;
    std::vector<ImagePickerTile *> m_tiles;
    std::multimap<QString, ImagePickerTile *> m_tilesByID;
};
