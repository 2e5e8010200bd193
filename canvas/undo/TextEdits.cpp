#include "canvas/undo/TextEdits.h"

#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"

#include <algorithm>

namespace {

const VXTextBlock *findBlock(const VXArtboard &artboard, const QUuid &blockID)
{
    const auto &blocks = artboard.textBlocks();
    const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
    return it == blocks.end() ? nullptr : &*it;
}

// The stored value of the kind; for the optional kinds the empty string stands for none,
// so that a burst from none to none compares equal.
QString currentValue(const VXTextBlock &block, TextEdits::Kind kind)
{
    switch (kind) {
    case TextEdits::Kind::content:
        return block.string;
    case TextEdits::Kind::phrase:
        return block.translationPhrase.value_or(QString());
    case TextEdits::Kind::variantTranslatedContent:
        return block.translatedString.value_or(QString());
    }
    return {};
}

std::optional<QString> noneWhenEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

void write(VXArtboard &artboard, const QUuid &blockID, TextEdits::Kind kind, const std::optional<QString> &value)
{
    switch (kind) {
    case TextEdits::Kind::content:
        artboard.setString(value.value_or(QString()), blockID);
        return;
    case TextEdits::Kind::phrase:
        artboard.setTranslationPhrase(value, blockID);
        return;
    case TextEdits::Kind::variantTranslatedContent: {
        auto blocks = artboard.textBlocks();
        const auto it = std::ranges::find(blocks, blockID, &VXTextBlock::id);
        if (it == blocks.end() || it->translatedString == value)
            return;
        it->translatedString = value;
        artboard.setTextBlocks(std::move(blocks));
        return;
    }
    }
}

QString actionName(TextEdits::Kind kind)
{
    return kind == TextEdits::Kind::phrase ? QStringLiteral("Edit Translation Phrase") : QStringLiteral("Edit Text");
}

} // namespace

void TextEdits::recordTextEdit(const QUuid &artboardID, const QUuid &blockID, const QString &text)
{
    record(Key { artboardID, blockID, Kind::content }, text);
}

void TextEdits::recordPhraseEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &phrase)
{
    record(Key { artboardID, blockID, Kind::phrase }, phrase);
}

void TextEdits::recordVariantTextEdit(const QUuid &artboardID, const QUuid &blockID, const std::optional<QString> &text)
{
    record(Key { artboardID, blockID, Kind::variantTranslatedContent }, text);
}

void TextEdits::record(const Key &key, const std::optional<QString> &value)
{
    if (!m_coordinator.viewModel())
        return;
    const auto artboard = m_coordinator.findArtboard(key.artboardID);
    const VXTextBlock *block = artboard ? findBlock(*artboard, key.blockID) : nullptr;
    if (!block)
        return;
    std::optional<QString> stored = value;
    if (key.kind == Kind::variantTranslatedContent) {
        // A translation equal to its source is no override at all.
        stored = noneWhenEmpty(value);
        if (stored && *stored == block->string)
            stored.reset();
    }
    const QString before = currentValue(*block, key.kind);
    write(*artboard, key.blockID, key.kind, stored);
    m_coordinator.syncBoard(*artboard);
    m_coordinator.textEdits().record(key, before, stored.value_or(QString()),
        m_coordinator.startMergeTimer([key](UndoCoordinator &coordinator) { TextEdits(coordinator).commit(key); }));
}

void TextEdits::commitTextEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::content });
}

void TextEdits::commitPhraseEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::phrase });
}

void TextEdits::commitVariantTextEdit(const QUuid &artboardID, const QUuid &blockID)
{
    commit(Key { artboardID, blockID, Kind::variantTranslatedContent });
}

void TextEdits::commitAll()
{
    for (const Key &key : m_coordinator.textEdits().keys())
        commit(key);
}

void TextEdits::commit(const Key &key)
{
    const auto burst = m_coordinator.textEdits().take(key);
    if (!burst || !burst->original || !burst->latest || *burst->original == *burst->latest)
        return;
    std::optional<QString> original = burst->original;
    std::optional<QString> latest = burst->latest;
    if (key.kind != Kind::content) {
        original = noneWhenEmpty(original);
        latest = noneWhenEmpty(latest);
    }
    m_coordinator.registerSwapStep<std::optional<QString>>(actionName(key.kind), original, latest,
        [key](UndoCoordinator &coordinator, VXCanvasViewModel &, const std::optional<QString> &value) {
            const auto artboard = coordinator.findArtboard(key.artboardID);
            if (!artboard)
                return false;
            write(*artboard, key.blockID, key.kind, value);
            coordinator.syncBoard(*artboard);
            return true;
        });
}
