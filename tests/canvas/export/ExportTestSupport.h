/*
 * Builds the fakes that preview and export tests share: artboards of a given pixel size, an export
 * pipeline, file panels and a file manager that record their calls, and helpers that send input
 * straight to a widget. A test puts a FakePipeline on its own ManualScheduler, hands port() to the
 * object under test and moves the clock by hand. The port's coroutines write into the fake's
 * fields, which the test then reads, so the fake must outlive whatever holds its port.
 */
#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "canvas/export/ExportPanelPresenting.h"
#include "canvas/export/ExportPipelinePort.h"
#include "canvas/export/FileManagerRevealing.h"
#include "canvas/export/SchedulerSleep.h"
#include "model/core/VXArtboard.h"
#include "platform/ManualScheduler.h"
#include "render/export/VXRenderExporter.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

inline std::shared_ptr<VXArtboard> makeBoard(const QString &name, QSize pixels,
    std::optional<QString> preset = std::nullopt, std::optional<qint64> index = std::nullopt,
    std::optional<QString> language = std::nullopt)
{
    VXArtboard::Init init;
    init.name = name;
    // Board sizes are stored in units of 800 pixels: 1290×2796 becomes 1.6125×3.495. The tests
    // expect the pixel size back in titles, so this divisor must match the one the canvas code
    // uses.
    init.size = { float(pixels.width()) / 800.0f, float(pixels.height()) / 800.0f };
    init.sizePresetID = std::move(preset);
    init.sequenceIndex = index;
    // Without a language the variation stays unset, and the preview model then files the board
    // under its base language.
    if (language)
        init.variation = VXVariation { VXVariationKind::language, *language };
    return VXArtboard::make(std::move(init));
}

// Stands in for the live export pipeline: writes a small PNG per artboard under the
// writer's own names, 100 ms apart on the test's clock, and reports progress as the real
// one does. Preview calls deliver whatever `previewImages` holds for a board.
struct FakePipeline {
    explicit FakePipeline(std::shared_ptr<ManualScheduler> clock)
        : scheduler(std::move(clock))
    {
    }
    std::shared_ptr<ManualScheduler> scheduler;
    int exportCalls = 0;
    int previewCalls = 0;
    VXLiveExportPipeline::ExportOptions lastOptions;
    VXLiveExportPipeline::PreviewOptions lastPreviewOptions;
    // Both port functions overwrite this, so it holds the boards of the latest call of either
    // kind.
    VXLiveExportPipeline::Artboards lastArtboards;
    // Throws this text after writing so many files.
    std::optional<std::pair<int, QString>> failAfter;
    // A missing key and a stored nullopt differ: the first yields a blank 8×8 image, the second
    // delivers a result without an image, as a failed render does.
    QHash<QUuid, std::optional<QImage>> previewImages;
    // When false, renderPreviews never suspends and delivers its whole list within the call; when
    // true, board n (from 1) arrives n × 100 ms after the call.
    bool previewWaits = false;

    // Both lambdas capture this, so the fake must not be moved or destroyed while a port is in
    // use. Their arguments are taken by value because a coroutine keeps its own copies across a
    // suspension, whereas a reference could dangle.
    ExportPipelinePort port()
    {
        ExportPipelinePort port;
        port.exportArtboards = [this](VXLiveExportPipeline::Artboards artboards, QString folder,
                                   VXLiveExportPipeline::ExportOptions options) -> QCoro::Task<QStringList> {
            ++exportCalls;
            lastOptions = options;
            lastArtboards = artboards;
            QStringList written;
            const VXRenderExporter exporter;
            QDir().mkpath(folder);
            for (int i = 0; i < artboards.size(); ++i) {
                // Reported before the file is written, so the count is of finished files: three
                // boards give 0, 1 and 2 of 3, then "Done" with 3 of 3. An empty list reports just
                // "Done" with 0 of 0.
                options.progress(ExportProgress { i, int(artboards.size()), artboards[i]->name() });
                SchedulerSleep step { scheduler, 100ms, options.cancellation };
                co_await step;
                // A cancel during the sleep ends the export here by an exception, before this
                // board's file is written; earlier files stay on disk.
                options.cancellation.throwIfCancelled();
                // With first == 2, boards 0 and 1 are already saved and progress for board 2 is
                // reported when the error is thrown. An index past the last board never fires.
                if (failAfter && failAfter->first == i)
                    throw ExportFileError(QStringLiteral("VXPNGExporter"), 21, failAfter->second);
                // The name is chosen after the previous file is saved, so a lookup in the folder
                // can see the names this run has already used.
                const QString name = exporter.uniqueFileName(
                    exporter.fileName(*artboards[i], options.prefix, options.languageCode), folder);
                const QString path = QDir(folder).filePath(name);
                QImage(4, 4, QImage::Format_ARGB32).save(path);
                written << path;
            }
            options.progress(ExportProgress { int(artboards.size()), int(artboards.size()), QStringLiteral("Done") });
            co_return written;
        };
        port.renderPreviews = [this](VXLiveExportPipeline::Artboards artboards,
                                  VXLiveExportPipeline::PreviewOptions options) -> QCoro::Task<void> {
            ++previewCalls;
            lastPreviewOptions = options;
            lastArtboards = artboards;
            for (const auto &artboard : artboards) {
                if (previewWaits) {
                    SchedulerSleep step { scheduler, 100ms, options.cancellation };
                    co_await step;
                }
                // Unlike the export, a cancelled preview ends quietly: the remaining boards get no
                // onItem call and nothing is thrown.
                if (options.cancellation.isCancelled())
                    co_return;
                options.onItem(artboard, previewImages.value(artboard->id(), QImage(8, 8, QImage::Format_ARGB32)));
            }
        };
        return port;
    }
};

// Replies with the preset answer before the choose call returns. requests and kinds grow together,
// so the same index in both describes one call.
struct FakePanels final : ExportPanelPresenting {
    QList<Request> requests;
    QStringList kinds;
    std::optional<QString> answer;
    void chooseFile(const Request &request, Answer reply) override
    {
        requests << request;
        kinds << QStringLiteral("file");
        reply(answer);
    }
    void chooseFolder(const Request &request, Answer reply) override
    {
        requests << request;
        kinds << QStringLiteral("folder");
        reply(answer);
    }
};

struct FakeFileManager final : FileManagerRevealing {
    QStringList revealedFiles;
    QStringList openedFolders;
    void revealFile(const QString &path) override { revealedFiles << path; }
    void openFolder(const QString &path) override { openedFolders << path; }
};

// Key and mouse input as the window system delivers it.
inline void pressKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers synchronously and straight to this widget, whichever widget has the
    // focus, so the effects can be checked on the next line.
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

inline void click(QWidget *widget)
{
    // QRectF gives the true middle: a 100-point side has its centre at 50, where QRect would round
    // to 49.
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // The buttons argument is the state after the event, so the release carries NoButton while the
    // press carries the left button.
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}
