#pragma once

#include "../viewmodel/FakeRenderEngine.h"
#include "../viewmodel/FakeThumbnailQueue.h"
#include "../viewmodel/VM1Support.h"
#include "canvas/GlimmetDocument.h"
#include "canvas/VXCanvasViewModel.h"
#include "model/catalogs/ArtboardSizePreset.h"
#include "model/core/VXArtboard.h"
#include "model/devices/VXModelInstance.h"
#include "platform/ManualScheduler.h"
#include "tests/support/SpinUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// What a test artboard differs in.
struct EditBoard {
    std::optional<QString> preset {};
    std::optional<qint64> index {};
    Float2 size { 1, 2 };
    QString name {};
    Float3 position {};
};

// A new view model over a recording engine and a hand-driven clock, and artboards to fill it.
class EditingTest : public ::testing::Test
{
protected:
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::shared_ptr<FakeRenderEngine> engine = std::make_shared<FakeRenderEngine>();
    std::shared_ptr<VXCanvasViewModel> vm
        = GlimmetDocument::startViewModel(engine, { scheduler, std::make_shared<FakeThumbnailQueue>() });
    QList<QUuid> published;
    Cancellable publishedToken = vm->artboardChangeSubject().subscribe([this](const QUuid &id) { published << id; });

    using Board = EditBoard;
    static std::shared_ptr<VXArtboard> base(const Board &board)
    {
        VXArtboard::Init init;
        init.sizePresetID = board.preset;
        init.sequenceIndex = board.index;
        init.size = board.size;
        init.name = board.name;
        init.position = board.position;
        return VXArtboard::make(std::move(init));
    }
    // An artboard at its preset's own pixel size, so that size changes keep the preset.
    static std::shared_ptr<VXArtboard> shot(
        const QString &preset, std::optional<qint64> index, const QString &name = {})
    {
        auto artboard = base({ preset, index, { 1, 2 }, name });
        for (const auto &candidate : ArtboardSizePreset::all()) {
            if (candidate.id == preset)
                artboard->setPixelSize(candidate.width, candidate.height);
        }
        return artboard;
    }
    static std::shared_ptr<VXArtboard> variant(const std::shared_ptr<VXArtboard> &of, const QString &language = "de")
    {
        return VM1Board::variant(of, language);
    }
    // Installs the artboards as they are: no loading, no layout.
    void install(VXCanvasViewModel::ArtboardList artboards) { vm->setArtboards(std::move(artboards)); }
    static std::shared_ptr<VXModelInstance> device(const QString &asset = "iPhone15ProMax")
    {
        return std::make_shared<VXModelInstance>(asset);
    }
    // Runs main-thread work until the condition holds while image work finishes on the
    // thread pool; false when it does not within a generous bound.
    bool settle(const std::function<bool()> &condition)
    {
        QDeadlineTimer deadline(TestSupport::hangBound);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            scheduler->runPending();
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        return true;
    }
    void clearRecords()
    {
        engine->calls.clear();
        published.clear();
    }
};

inline QSet<VXSelection> selecting(std::initializer_list<QUuid> ids)
{
    QSet<VXSelection> set;
    for (const auto &id : ids)
        set.insert(VXSelection::artboard(id));
    return set;
}
