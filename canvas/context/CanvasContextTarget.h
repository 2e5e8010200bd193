/*
 * Wraps one of three alternatives in a variant, so a target carries just the identifiers its case
 * has. The factory functions build the values, and the defaulted comparisons together with qHash
 * let them serve as keys in Qt's hash containers.
 */
#pragma once

#include <QHashFunctions>
#include <QUuid>
#include <variant>

// What a context menu was opened on: an artboard, one text block of an artboard, or the
// empty canvas.
struct CanvasContextTarget {
    struct Artboard {
        QUuid artboardID;
        friend bool operator==(const Artboard &, const Artboard &) = default;
    };
    struct TextBlock {
        QUuid artboardID;
        QUuid blockID;
        friend bool operator==(const TextBlock &, const TextBlock &) = default;
    };
    struct Canvas {
        friend bool operator==(const Canvas &, const Canvas &) = default;
    };

    std::variant<Artboard, TextBlock, Canvas> value;

    [[nodiscard]] static CanvasContextTarget artboard(const QUuid &id) { return { Artboard { id } }; }
    [[nodiscard]] static CanvasContextTarget textBlock(const QUuid &artboardID, const QUuid &blockID)
    {
        return { TextBlock { artboardID, blockID } };
    }
    [[nodiscard]] static CanvasContextTarget canvas() { return { Canvas {} }; }

    friend bool operator==(const CanvasContextTarget &, const CanvasContextTarget &) = default;
};

// The case number first, then the identifiers in order.
inline size_t qHash(const CanvasContextTarget &target, size_t seed = 0)
{
    // With the order of the variant above, an artboard starts from 0, a text block from 1 and the
    // empty canvas from 2, and the canvas adds nothing more. An identifier added to a case belongs
    // both here and in its comparison.
    size_t hash = qHash(target.value.index(), seed);
    if (const auto *artboard = std::get_if<CanvasContextTarget::Artboard>(&target.value))
        hash = qHash(artboard->artboardID, hash);
    else if (const auto *block = std::get_if<CanvasContextTarget::TextBlock>(&target.value))
        hash = qHash(block->blockID, qHash(block->artboardID, hash));
    return hash;
}
