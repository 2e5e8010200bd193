/*
 * Creates, edits and removes text blocks on one artboard. An upsert reads and checks all its
 * arguments, builds the wanted block from a copy of the existing one or from a default, and only
 * then writes. An edit compares the wanted block with the old one and sends text, style and role
 * through separate undo verbs, skipping those that did not change. Both tools group their verbs in
 * a SeparateStep. Removal publishes the artboard itself, while an upsert leaves announcing to the
 * verbs.
 */
#include "agent/MCPDesignTools+Descriptions.h"
#include "agent/MCPDesignTools+TextBlocks.h"
#include "agent/MCPDesignTools+ToolSupport.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/undo/TextBlockEdits.h"
#include "canvas/undo/TextBlockStyleSnapshot.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/TextStyleEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <QStringList>
#include <algorithm>

namespace MCPDesignTools {

namespace {

// Keep in step with alignmentNamed: a name added here but not there would be accepted and then
// treated as center.
const QStringList alignmentNames { QStringLiteral("leading"), QStringLiteral("center"), QStringLiteral("trailing"),
    QStringLiteral("left"), QStringLiteral("right") };

VXHorizontalAlignment alignmentNamed(const QString &name)
{
    if (name == QLatin1String("leading") || name == QLatin1String("left"))
        return VXHorizontalAlignment::leading;
    if (name == QLatin1String("trailing") || name == QLatin1String("right"))
        return VXHorizontalAlignment::trailing;
    return VXHorizontalAlignment::center;
}

// A block stores its alignment in two fields of different types; this keeps the second in
// agreement with the first.
TextAlignment textAlignmentFor(VXHorizontalAlignment alignment)
{
    switch (alignment) {
    case VXHorizontalAlignment::leading:
        return TextAlignment::leading;
    case VXHorizontalAlignment::trailing:
        return TextAlignment::trailing;
    default:
        return TextAlignment::center;
    }
}

// The block an agent's "create" starts from.
VXTextBlock newTextBlock(qint64 index)
{
    // The index is the current number of blocks, so on an artboard with three blocks the new one
    // gets index 3. Fields not set here keep the defaults of VXTextBlock.
    VXTextBlock block;
    block.role = QStringLiteral("Text");
    block.index = index;
    block.string = QStringLiteral("Text");
    block.color = *Color::fromHex(u"#777777");
    return block;
}

} // namespace

// With textBlockId the call edits that block, and without it the call creates one. An argument
// that is absent leaves the existing or default value alone.
MCPToolResult designUpsertTextBlock(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    VXArtboard &artboard = *target.artboard;

    // Bad arguments are collected instead of ending the call at once, so one answer can name them
    // all. The values read here must not be used for writing before failureResult has been
    // checked.
    MCPToolArguments args(call.arguments);
    const auto blockID = args.uuid("textBlockId");
    const auto string = args.string("string");
    const auto fontFamily = args.string("fontFamily");
    const auto weight = args.choice("weight", fontWeightNames());
    const auto sizePt = args.number("sizePt");
    const auto colorText = args.string("colorHex");
    std::optional<Color> color;
    if (colorText) {
        color = agentHexColor(*colorText);
        if (!color)
            args.reject("colorHex", QStringLiteral("a hex color such as '#FF5733'"));
    }
    const auto alignment = args.choice("alignment", alignmentNames);
    const auto paddingTop = args.number("paddingTop");
    const auto paddingSides = args.number("paddingSides");
    const auto paddingLeft = args.number("paddingLeft");
    const auto paddingRight = args.number("paddingRight");
    const auto role = args.string("role");
    if (sizePt && *sizePt <= 0)
        args.reject("sizePt", QStringLiteral("a number greater than 0"));
    // The two forms select different padding modes, uniform and individual, so a call with both
    // would have no single meaning.
    if (paddingSides && (paddingLeft || paddingRight))
        args.addLine("Send paddingSides for equal side padding, or paddingLeft and paddingRight, not both.");
    if (auto failed = args.failureResult())
        return *failed;

    // Held by value, because the old block is still read from this list after the edits have begun
    // to change the artboard.
    const auto blocks = artboard.textBlocks();
    VXTextBlock block;
    std::optional<size_t> position;
    if (blockID) {
        const auto found = std::ranges::find_if(blocks, [&](const VXTextBlock &b) { return b.id == *blockID; });
        if (found == blocks.end())
            return failure(QStringLiteral("Text block not found: ") + uuidText(*blockID)
                + QStringLiteral(
                    ". Omit textBlockId to create a new block, or use design_get_artboard to list blocks."));
        // Also marks the call as an edit: an empty position means create, and it chooses the step
        // name, the verbs and the wording of the answer.
        position = size_t(found - blocks.begin());
        block = *found;
    } else {
        block = newTextBlock(qint64(blocks.size()));
    }

    if (string)
        block.string = *string;
    if (fontFamily)
        block.fontFamily = *fontFamily;
    if (weight)
        block.weight = fontWeight(*weight);
    if (sizePt)
        block.sizePt = *sizePt;
    if (color)
        block.color = *color;
    if (alignment) {
        block.horizontalAlignment = alignmentNamed(*alignment);
        block.alignment = textAlignmentFor(block.horizontalAlignment);
    }
    if (paddingTop)
        block.paddingTop = *paddingTop;
    if (paddingSides) {
        block.paddingSides = *paddingSides;
        block.sidePaddingMode = VXSidePaddingMode::uniform;
    } else if (paddingLeft || paddingRight) {
        // One side alone must not move the other. From uniform padding of 24, paddingLeft 10 gives
        // left 10 and right 24. From individual 8 and 12, paddingRight 20 gives 8 and 20. The mode
        // is read before it is overwritten below.
        const bool uniform = block.sidePaddingMode == VXSidePaddingMode::uniform;
        const double left = paddingLeft.value_or(uniform ? block.paddingSides : block.paddingLeft);
        const double right = paddingRight.value_or(uniform ? block.paddingSides : block.paddingRight);
        block.paddingLeft = left;
        block.paddingRight = right;
        block.sidePaddingMode = VXSidePaddingMode::individual;
    }
    if (role)
        block.role = *role;

    // Through the inspectors' own steps, each recording only what it changes, as one step.
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    {
        const UndoCoordinator::SeparateStep step(
            coordinator, position ? QStringLiteral("Edit Text Block") : QStringLiteral("Add Text Block"));
        // A new block already carries all the arguments, so a single add covers them.
        if (!position) {
            TextBlockEdits(coordinator).addTextBlock(artboard.id(), block, std::nullopt, {});
        } else {
            // An edit whose values all equal the stored ones passes the three comparisons below
            // without calling a verb.
            const VXTextBlock &old = blocks[*position];
            if (block.string != old.string) {
                // Recorded and committed together, so the text edit is finished before the style
                // and role are handled.
                TextEdits text(coordinator);
                text.recordTextEdit(artboard.id(), block.id, block.string);
                text.commitTextEdit(artboard.id(), block.id);
            }
            // Text and role have their own verbs. The lambda refers to this local snapshot, so it
            // has to run before the snapshot goes out of scope.
            const TextBlockStyleSnapshot style = TextBlockStyleSnapshot::of(block);
            if (!(style == TextBlockStyleSnapshot::of(old)))
                TextStyleEdits(coordinator)
                    .applyTextStyleChange(QStringLiteral("Edit Text Block"), { { artboard.id(), block.id } },
                        [&style](VXTextBlock &b) { style.applyTo(b); });
            if (block.role != old.role)
                TextBlockEdits(coordinator).renameTextBlock(artboard.id(), block.id, block.role);
        }
    }
    // Each verb renders and announces what it changed as it does for the inspectors: a
    // new text reaches the variants through the source-text path alone, so that its
    // translation is asked for once.

    const auto &stored = artboard.textBlocks();
    // Read back after the edits, so the answer describes the block as the artboard now holds it.
    // The local copy is used only if the block is not found there.
    const auto written = std::ranges::find_if(stored, [&](const VXTextBlock &b) { return b.id == block.id; });
    const QString word = position ? QStringLiteral("Updated") : QStringLiteral("Created");
    return messageWithJSONResult(word + QStringLiteral(" text block ") + uuidText(block.id) + QLatin1Char('.'),
        textBlockDescription(written == stored.end() ? block : *written));
}

MCPToolResult designRemoveTextBlock(const MCPToolCall &call)
{
    const auto target = lookupTarget(call, true);
    if (target.failure)
        return *target.failure;
    // An absent id and a malformed one both come back as none, hence the shared message.
    const auto blockID = rawUuid(call.arguments, "textBlockId");
    if (!blockID)
        return failure(QStringLiteral("Missing or invalid textBlockId"));
    VXArtboard &artboard = *target.artboard;
    // Removing what is not there is an error, and no edit.
    if (std::ranges::none_of(artboard.textBlocks(), [&](const VXTextBlock &b) { return b.id == *blockID; }))
        return failure(QStringLiteral("Text block not found: ") + uuidText(*blockID));
    // The inner block closes the undo step before the artboard is published.
    UndoCoordinator &coordinator = *target.document->viewModel()->undoCoordinator();
    {
        const UndoCoordinator::SeparateStep step(coordinator, QStringLiteral("Delete Text Block"));
        TextBlockEdits(coordinator).deleteTextBlock(artboard.id(), *blockID);
    }
    publishArtboardEdit(artboard, *target.document);
    return textResult(QStringLiteral("Text block removed."));
}

} // namespace MCPDesignTools
