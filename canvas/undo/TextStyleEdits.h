#pragma once

#include "canvas/undo/TextBlockStyleSnapshot.h"

#include <QString>
#include <QUuid>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

class UndoCoordinator;
class VXArtboard;

// Undo of text styles. An immediate edit (a font, a toggle, a copied style) writes its
// targets at once and registers one step with every target's style before and after; a
// continuous edit (a slider, a colour well, a margin drag) is merged into one step per
// artboard, block and action name, committed after the pause or when the drag ends.
class TextStyleEdits
{
public:
    struct Target {
        QUuid artboardID;
        QUuid blockID;
    };
    struct Entry {
        QUuid artboardID;
        QUuid blockID;
        TextBlockStyleSnapshot style;
    };
    struct Key {
        QUuid artboardID;
        QUuid blockID;
        QString actionName;
        friend bool operator<(const Key &a, const Key &b)
        {
            return std::tie(a.artboardID, a.blockID, a.actionName) < std::tie(b.artboardID, b.blockID, b.actionName);
        }
    };
    // Writes one change into one block, found by the operation.
    using Change = std::function<void(VXTextBlock &)>;
    // The same, for changes that depend on the block's artboard.
    using ArtboardChange = std::function<void(const VXArtboard &, VXTextBlock &)>;

    explicit TextStyleEdits(UndoCoordinator &coordinator)
        : m_coordinator(coordinator)
    {
    }

    // Registers one step even when nothing was found or nothing changed.
    void applyTextStyleChange(const QString &actionName, const std::vector<Target> &targets, const Change &apply);
    void applyTextStyleChange(
        const QString &actionName, const std::vector<Target> &targets, const ArtboardChange &apply);
    void changeFont(const QString &actionName, const std::vector<Target> &targets, const QString &fontFamily);
    void setFitOnOneLine(const QString &actionName, const std::vector<Target> &targets, bool on);
    void toggleItalic(const QString &actionName, const std::vector<Target> &targets, bool on);
    void toggleUnderline(const QString &actionName, const std::vector<Target> &targets, bool on);
    // A copied style onto the targets, its sizes scaled from the source artboard's paired
    // size group to each target's; the targets keep their paddings. The two differ only in
    // who picks the targets: every block, or the canvas.
    void copyTextStyleToAll(const QString &actionName, const std::vector<Target> &targets,
        const TextBlockStyleSnapshot &style, const VXArtboard &source);
    void applyCopiedTextStyle(const QString &actionName, const std::vector<Target> &targets,
        const TextBlockStyleSnapshot &style, const VXArtboard &source);
    // The factor that keeps a copied text's size relative to its artboard between
    // members of a paired size group: the source's group scale over the target's.
    [[nodiscard]] static double pairedGroupScaleRatio(const VXArtboard &source, const VXArtboard &target);

    // One change of a continuous edit, written at once.
    void recordTextStyleEdit(
        const QUuid &artboardID, const QUuid &blockID, const QString &actionName, const Change &change);
    void commitTextStyleEdit(const QUuid &artboardID, const QUuid &blockID, const QString &actionName);
    void commitAll();

    // The step of one block: writes `snapshot` and registers the step that writes `redoSnapshot`.
    void restoreTextStyleSnapshot(const QUuid &artboardID, const QUuid &blockID, const TextBlockStyleSnapshot &snapshot,
        const QString &actionName, const TextBlockStyleSnapshot &redoSnapshot);

private:
    void restoreTextStyleSnapshots(
        const std::vector<Entry> &apply, const QString &actionName, const std::vector<Entry> &inverse);

    UndoCoordinator &m_coordinator;
};
