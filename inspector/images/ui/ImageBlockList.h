#pragma once

#include <QListWidget>
#include <QUuid>
#include <functional>
#include <optional>

class ImagesShapesController;

// The block list of the "Images" and "Shapes" tabs: one row per listed layer with its
// symbol, its name and a delete glyph; single selection bound to the document's active
// image block, rows dragged to reorder, renamed in place (every keystroke is stored) and
// a context menu of the layer's verbs.
class ImageBlockList : public QListWidget
{
    Q_OBJECT

public:
    // `replace` is the images tab's "Replace with…"; empty on the shapes tab.
    ImageBlockList(
        ImagesShapesController &controller, std::function<void(const QUuid &)> replace, QWidget *parent = nullptr);

    // Rows are rebuilt when the listed layers or their names changed; the selection
    // follows the active block either way.
    void refresh();
    void startRenaming(const QUuid &blockID);
    [[nodiscard]] std::optional<QUuid> renamingID() const { return m_renaming; }
    void endRenaming();
    // The row menu of one layer, as the list shows it.
    [[nodiscard]] QMenu *makeContextMenu(const QUuid &blockID, QWidget *parent);
    [[nodiscard]] QListWidgetItem *itemFor(const QUuid &blockID) const;
    // The glyph's area of a row, which deletes the layer when clicked.
    [[nodiscard]] QRect deleteGlyphRect(const QRect &row) const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void commitOrder();

    ImagesShapesController &m_controller;
    std::function<void(const QUuid &)> m_replace;
    QString m_signature;
    std::optional<QUuid> m_renaming;
    bool m_updating = false;
};
