#pragma once

#include "canvas/VXCanvasViewModel.h"
#include "canvas/ports/DocumentPreviewServicing.h"
#include "platform/Cancellable.h"
#include "platform/RunnableTime.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QUuid>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class ArtboardImageStore;

// Keeps a document's Quick Look thumbnail and preview ready for its next save: 2 s after
// its composited artboard images stop changing, and only when the document's content
// differs from what the cached previews show, it draws the chosen artboards as they are
// then and renders a fan of up to three of them (PNG) and a PDF of that fan and the first
// ten artboards, off the main thread. A save takes the cache when it shows the saved
// content, else the previews of the newest saved state (the package's own), which the saved
// state's previews, drawn from copies of what the save wrote, replace in one step. Closing
// the document or quitting waits for them.
class DocumentPreviewService final : public DocumentPreviewServicing,
                                     public std::enable_shared_from_this<DocumentPreviewService>
{
public:
    struct RenderOutput {
        std::optional<QByteArray> thumbnailPNG;
        std::optional<QByteArray> previewPDF;
    };
    using RenderDone = std::function<void(RenderOutput)>;
    // Artboard identifier → its picture.
    using ImagesDone = std::function<void(QHash<QUuid, QImage>)>;
    using Artboards = QList<std::shared_ptr<VXArtboard>>;
    // Artboards to be drawn as they are when they are drawn.
    struct PictureRequest {
        Artboards chosen;
        // What the chosen ones are laid out among: devices spanning neighbours, panorama rows.
        Artboards context;
        // Copies of a saved state that no window shows: the engine holds them only while it
        // draws them.
        bool copies = false;
        // A later request of the same source takes the place of one still queued.
        QString source;
    };
    struct Services {
        std::shared_ptr<Scheduler> scheduler;
        // The image work; `done` runs on the main thread. By default on the thread pool.
        std::function<void(QList<QImage> fanImages, QList<QImage> pageImages, RenderDone done)> render;
        // Pictures of the requested artboards, each drawn after the call; `done` runs on the
        // main thread, without those that could not be drawn. By default through the
        // document's live export pipeline, as background work; a request that gave way to a
        // later one of its source gets no picture.
        std::function<void(const GlimmetDocument &document, PictureRequest request, ImagesDone done)> settledImages;
        // How long the program's threads have been runnable: the previews of a save are
        // waited for while they make progress. None: a patience is never extended.
        std::function<RunnableTime()> progress;

        [[nodiscard]] static Services standard();
    };
    // The fan's artboards (fan-slot order: the best one last, in front) and the pages'.
    struct Selection {
        QList<QUuid> fan;
        QList<QUuid> pages;
        friend bool operator==(const Selection &, const Selection &) = default;
    };

    static constexpr std::chrono::milliseconds debounce { 2000 };
    // How long the previews of a save may go without progress before closing and quitting
    // stop waiting.
    static constexpr std::chrono::milliseconds savedPreviewsPatience { 60000 };
    static constexpr int thumbnailSide = 1024;
    static constexpr int coverSide = 2048;
    static constexpr int thumbnailFanPixels = 800;
    static constexpr int previewPixels = 1440;
    static constexpr int maxPages = 10;

    DocumentPreviewService(ArtboardImageStore *store, Services services = Services::standard());
    ~DocumentPreviewService() override;

    std::optional<QByteArray> cachedThumbnailPNG() const override { return m_thumbnailPNG; }
    std::optional<QByteArray> cachedPreviewPDF() const override { return m_previewPDF; }
    GlimmetPackage::StoredPreviews previewsToSave(const QByteArray &encodedPayload) const override;
    void setDocument(std::weak_ptr<GlimmetDocument> document) override { m_document = std::move(document); }
    bool isStopped() const override { return m_isStopped; }
    void stop() override;
    void startObserving() override;
    void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews, const QByteArray &encodedPayload) override;
    [[nodiscard]] bool readsAdoptedPayload() const override { return false; }
    void documentSaved(const QString &packagePath, const std::optional<QString> &contentFingerprint,
        const GlimmetPackage::SaveSnapshot &saved) override;
    void whenSavedPreviewsWritten(std::function<void()> done) override;
    // Runs `done` once no open or closed document is still making the previews of a save, at
    // once when none is; the program ends only after that.
    static void whenEverySavedPreviewWritten(std::function<void()> done);

    // A render 2 s from now, unless another change comes first.
    void scheduleRender();
    // Renders when the document's content differs from the cached previews' and every
    // chosen artboard has been composited, from pictures drawn of the content as it is.
    void renderIfNeeded();

    // 2 for a device showing a screen, 1 for any device or block, 0 for an empty artboard.
    [[nodiscard]] static int previewWeight(const VXArtboard &artboard);
    [[nodiscard]] static std::optional<Selection> selectArtboards(const VXCanvasViewModel::ArtboardList &artboards);

    // New artboards, under identifiers of their own, of the base artboards a save wrote.
    [[nodiscard]] static Artboards savedArtboards(const GlimmetPackage::SaveSnapshot &saved);

    // The image work, on any thread.
    [[nodiscard]] static RenderOutput makeOutputs(const QList<QImage> &fanImages, const QList<QImage> &pageImages);
    [[nodiscard]] static std::optional<QImage> downscaled(const QImage &image, int maxPixelSize);
    // `coverWritten` runs once the first page (the cover, when there is a fan) is written.
    [[nodiscard]] static std::optional<QByteArray> makePreviewPDF(const QList<QImage> &fanImages,
        const QList<QImage> &pageImages, const std::function<void()> &coverWritten = {});
    // The mean colour of the outer three-pixel frame of the image shrunk to 32 × 32.
    [[nodiscard]] static QColor averageEdgeColor(const QImage &image);

    // Writes the outputs into the package's "QuickLook" folder, each file through a temporary
    // name; an absent output removes its file. False when the folder cannot be written.
    static bool writeQuickLook(const QString &packagePath, const RenderOutput &output);

private:
    struct Images {
        QList<QImage> fan;
        QList<QImage> pages;
    };
    // A render of the document's content, unless it is shown already, the service has
    // stopped or an artboard has not been composited yet.
    struct PendingRender {
        Selection selection;
        QString fingerprint;
    };
    // The package a save wrote, which the previews of that save go into.
    struct SavedPackage {
        QString path;
        quint64 save = 0;
    };

    [[nodiscard]] static std::optional<Images> imagesOf(const Selection &selection, const QHash<QUuid, QImage> &images);
    // Each artboard of the fan and the pages once.
    [[nodiscard]] static QList<QUuid> idsOf(const Selection &selection);
    // The artboards of `all` that `artboardIDs` names, in the order of `all`.
    [[nodiscard]] static Artboards chosenOf(const Artboards &all, const QList<QUuid> &artboardIDs);
    [[nodiscard]] std::optional<PendingRender> pendingRender();
    // The source the settled pictures of a save, or of the cache, are asked for under.
    [[nodiscard]] QString settledSource(bool forSave) const;
    // Renders the previews of the content `printed` from pictures drawn of it, into the cache
    // and, for a save that is still the newest, into its package.
    void startRender(QString printed, Images images, std::optional<SavedPackage> saved);
    void finishRender(quint64 generation, quint64 order, const QString &fingerprint, RenderOutput output);
    // Keeps the outputs for the next save unless later pictures are kept already.
    void keepPreviews(quint64 order, const QString &fingerprint, const RenderOutput &output);
    // The previews of save `save` are being made, until endSavedPreviews() for it or the patience
    // runs out.
    void beginSavedPreviews(quint64 save);
    void awaitSavedPreviews(quint64 save, std::shared_ptr<ProgressBound> bound, int round);
    void endSavedPreviews(quint64 save);

    ArtboardImageStore *m_store = nullptr;
    Services m_services;
    std::weak_ptr<GlimmetDocument> m_document;
    std::optional<QByteArray> m_thumbnailPNG;
    std::optional<QByteArray> m_previewPDF;
    std::optional<QString> m_renderedFingerprint;
    // The cache holds the opened package's own previews, which a save of the unchanged
    // document writes back.
    bool m_adopted = false;
    Cancellable m_debounce;
    Cancellable m_observation;
    quint64 m_generation = 0;
    // Renders in the order their pictures were in hand; what is kept, and what the package
    // was last written with, by that order.
    quint64 m_pictureOrder = 0;
    quint64 m_keptOrder = 0;
    quint64 m_packageOrder = 0;
    // The previews of the newest saved state at hand, which a save carries until its own are
    // drawn, and the order of their pictures.
    std::optional<RenderOutput> m_savedPreviews;
    quint64 m_savedOrder = 0;
    // What the last save's snapshot took: pictures of which order, and whether they show
    // the saved content.
    struct Carried {
        quint64 order = 0;
        bool shows = false;
    };
    mutable Carried m_carried;
    // Counts saves, so a render for an older save never writes over a newer package.
    quint64 m_saves = 0;
    // The saves whose previews are being made, each with the timer that gives up on it.
    std::map<quint64, Cancellable> m_savesBeingDrawn;
    std::vector<std::function<void()>> m_whenSavedWritten;
    // Whether the engine's pictures show the document as it is now.
    [[nodiscard]] bool picturesShow(const GlimmetDocument &document);

    // The document's picture generation when the engine last published a picture.
    std::optional<quint64> m_changeAtLastPicture;
    // That generation when the picture came while newer ones were still owed.
    std::optional<quint64> m_owedAtLastPicture;
    bool m_isStopped = false;
};
