#pragma once

#include "canvas/ArtboardRowOperations.h"
#include "canvas/VXCanvasViewModel.h"
#include "canvas/undo/ArtboardListEdits.h"
#include "canvas/undo/ArtboardSizeEdits.h"
#include "canvas/undo/BackgroundEdits.h"
#include "canvas/undo/TextEdits.h"
#include "canvas/undo/UndoCoordinator.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"

#include <QString>
#include <algorithm>
#include <random>

// Random edits from every family, each a step of its own, with a seeded generator so a
// failing run can be repeated. Shared by the property test and the benchmark.
class RandomEdits
{
public:
    RandomEdits(UndoCoordinator &coordinator, VXCanvasViewModel &viewModel, ManualScheduler &scheduler, unsigned seed)
        : m_c(coordinator)
        , m_vm(viewModel)
        , m_scheduler(scheduler)
        , m_random(seed)
    {
    }

    // A document of `count` screenshots in one group, every other one with a German variant.
    static VXCanvasViewModel::ArtboardList document(int count)
    {
        VXCanvasViewModel::ArtboardList list;
        for (int i = 0; i < count; ++i) {
            VXArtboard::Init init;
            init.name = QStringLiteral("Screen %1").arg(i + 1);
            init.sequenceIndex = i + 1;
            init.position = { float(i) * 2, 0, 0 };
            init.size = { 1.6f, 3.2f };
            init.textBlocks = { VXTextBlock::makeDefault(QStringLiteral("title"), 0, QStringLiteral("Title %1").arg(i)),
                VXTextBlock::makeDefault(QStringLiteral("subtitle"), 1, QStringLiteral("Sub")) };
            init.models = { std::make_shared<VXModelInstance>(QStringLiteral("iPhone16Pro")) };
            auto base = VXArtboard::make(std::move(init));
            list.push_back(base);
            if (i % 2 == 0) {
                VXArtboard::Init v;
                v.name = base->name();
                v.parentID = base->id();
                v.variation = VXVariation { VXVariationKind::language, QStringLiteral("de") };
                v.sequenceIndex = base->sequenceIndex();
                v.position = base->position();
                v.size = base->size();
                v.textBlocks = base->textBlocks();
                list.push_back(VXArtboard::make(std::move(v)));
            }
        }
        return list;
    }

    // One random edit, then the event loop turns so that it is a step of its own.
    void edit()
    {
        ++m_serial;
        const auto bases = artboards(false);
        const auto variants = artboards(true);
        const auto base = pick(bases);
        switch (std::uniform_int_distribution(0, 13)(m_random)) {
        case 0:
            ArtboardListEdits(m_c).renameArtboard(base->id(), QStringLiteral("Name %1").arg(m_serial));
            break;
        case 1:
            ArtboardListEdits(m_c).renameArtboards(
                { base->id(), pick(bases)->id() }, QStringLiteral("Both %1").arg(m_serial));
            break;
        case 2: {
            const QList<QUuid> order = ArtboardRowOperations(m_vm).baseArtboards(QStringLiteral("custom"));
            QList<QUuid> shuffled = order;
            std::shuffle(shuffled.begin(), shuffled.end(), m_random);
            ArtboardListEdits(m_c).reorderArtboards(shuffled, order);
            break;
        }
        case 3:
            if (bases.size() > 2)
                ArtboardListEdits(m_c).deleteArtboards({ base->id() }, QStringLiteral("Delete Screenshot"));
            break;
        case 4: {
            const QUuid id = (variants.empty() || coin() ? base : pick(variants))->id();
            BackgroundEdits(m_c).recordBackgroundEdit({ id }, QStringLiteral("Background Color"));
            m_vm.artboard(id)->setBackgroundStyle(VXArtboardBackgroundStyle::color(randomColor()));
            BackgroundEdits(m_c).recordBackgroundEdit({ id }, QStringLiteral("Background Color"));
            m_c.flushPendingEdits();
            break;
        }
        case 5:
            ArtboardSizeEdits(m_c).resizeArtboards({ base->id() }, std::uniform_int_distribution(800, 1400)(m_random),
                coin() ? std::optional<qint64>(2000) : std::nullopt);
            break;
        case 6:
            ArtboardSizeEdits(m_c).changeCamera(
                { base->id() }, coin() ? VXCameraProjection::orthographic : VXCameraProjection::perspective);
            break;
        case 7:
            ArtboardSizeEdits(m_c).setDeviceOverflow({ base->id() }, coin());
            break;
        case 8:
            TextEdits(m_c).recordTextEdit(
                base->id(), base->textBlocks().front().id, QStringLiteral("Text %1").arg(m_serial));
            TextEdits(m_c).commitTextEdit(base->id(), base->textBlocks().front().id);
            break;
        case 9: {
            const std::optional<QString> phrase
                = coin() ? std::optional(QStringLiteral("P%1").arg(m_serial)) : std::nullopt;
            TextEdits(m_c).recordPhraseEdit(base->id(), base->textBlocks().back().id, phrase);
            TextEdits(m_c).commitPhraseEdit(base->id(), base->textBlocks().back().id);
            break;
        }
        case 10:
            if (!variants.empty()) {
                const auto variant = pick(variants);
                TextEdits(m_c).recordVariantTextEdit(
                    variant->id(), variant->textBlocks().front().id, QStringLiteral("Übersetzt %1").arg(m_serial));
                TextEdits(m_c).commitVariantTextEdit(variant->id(), variant->textBlocks().front().id);
            }
            break;
        case 11: {
            BackgroundEdits::StyleMap before { { base->id(), base->backgroundStyle() } };
            const auto style = VXArtboardBackgroundStyle::image(
                ImageRef::document(QStringLiteral("image-%1.png").arg(m_serial)), FillMode::fill);
            base->setBackgroundStyle(style);
            BackgroundEdits::StyleMap after { { base->id(), style } };
            std::weak_ptr<UndoCoordinator> weak = m_c.shared_from_this();
            m_c.registerUndoStep(QStringLiteral("Background Image"), [weak, before, after] {
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreBackgroundStates(before, QStringLiteral("Background Image"), after);
            });
            break;
        }
        case 12: {
            const float y = float(m_serial);
            ArtboardSizeEdits(m_c).registerBasicStateEdit(QStringLiteral("Apply Template"), [y](VXCanvasViewModel &vm) {
                for (const auto &artboard : vm.artboards()) {
                    for (const auto &device : artboard->models())
                        device->setPositionOffset({ 0, y, 0 });
                }
            });
            break;
        }
        default: {
            BackgroundEdits::DynamicMap before { { base->id(),
                { base->backgroundStyle(), base->dynamicBackground() } } };
            DynamicBackgroundRecipe recipe;
            recipe.seed = quint64(m_serial);
            recipe.bakedAssetName = QStringLiteral("baked-%1.png").arg(m_serial);
            const auto style
                = VXArtboardBackgroundStyle::image(ImageRef::document(*recipe.bakedAssetName), FillMode::fill);
            base->setBackgroundStyle(style);
            base->setDynamicBackground(recipe);
            BackgroundEdits::DynamicMap after { { base->id(), { style, recipe } } };
            std::weak_ptr<UndoCoordinator> weak = m_c.shared_from_this();
            m_c.registerUndoStep(QStringLiteral("Dynamic Background"), [weak, before, after] {
                if (const auto c = weak.lock())
                    BackgroundEdits(*c).restoreDynamicBackgroundStates(
                        before, QStringLiteral("Dynamic Background"), after);
            });
            break;
        }
        }
        m_scheduler.runPending();
    }

private:
    std::vector<std::shared_ptr<VXArtboard>> artboards(bool variants) const
    {
        std::vector<std::shared_ptr<VXArtboard>> result;
        for (const auto &artboard : m_vm.artboards()) {
            if (artboard->variation().has_value() == variants)
                result.push_back(artboard);
        }
        return result;
    }
    std::shared_ptr<VXArtboard> pick(const std::vector<std::shared_ptr<VXArtboard>> &from)
    {
        return from.at(std::uniform_int_distribution<size_t>(0, from.size() - 1)(m_random));
    }
    bool coin() { return std::uniform_int_distribution(0, 1)(m_random) == 1; }
    Color randomColor()
    {
        std::uniform_int_distribution channel(0, 255);
        return Color::rgba(channel(m_random) / 255.0, channel(m_random) / 255.0, channel(m_random) / 255.0, 1);
    }

    UndoCoordinator &m_c;
    VXCanvasViewModel &m_vm;
    ManualScheduler &m_scheduler;
    std::mt19937 m_random;
    int m_serial = 0;
};
