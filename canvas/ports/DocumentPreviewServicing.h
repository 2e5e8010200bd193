#pragma once

#include "model/package/GlimmetPackage.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ArtboardImageStore;
class GlimmetDocument;

// The per-document renderer and cache of the Quick Look thumbnail (PNG) and
// preview (PDF). The preview area supplies it through CanvasServices; until then a
// document has a service that renders none and keeps an opened package's previews.
class DocumentPreviewServicing
{
public:
    virtual ~DocumentPreviewServicing() = default;

    // The cached previews, each only while the service holds it.
    [[nodiscard]] virtual std::optional<QByteArray> cachedThumbnailPNG() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> cachedPreviewPDF() const = 0;
    // What a save of the content `encodedPayload` encodes copies into its package: previews of
    // that content, else those of the newest saved state at hand, else none.
    [[nodiscard]] virtual GlimmetPackage::StoredPreviews previewsToSave(const QByteArray &encodedPayload) const = 0;

    // The service refers back to its document weakly.
    virtual void setDocument(std::weak_ptr<GlimmetDocument> document) = 0;
    [[nodiscard]] virtual bool isStopped() const = 0;
    virtual void stop() = 0;
    // Arms the change observation that re-renders the previews; nothing once stopped.
    virtual void startObserving() = 0;
    // Takes an opened package's stored previews as its cache; they show the package's content,
    // which the opened document encodes as `encodedPayload`.
    virtual void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews, const QByteArray &encodedPayload)
        = 0;
    // Whether adoptStoredPreviews() reads `encodedPayload`: encoding a large document once
    // more on its open, for a service that does not, cost a tenth of the open.
    [[nodiscard]] virtual bool readsAdoptedPayload() const { return true; }
    // The document was just written to `packagePath` from `saved`; `contentFingerprint` is its
    // contentFingerprint() as written. When the write carried no previews of that content,
    // they are made now from what it wrote, off the main thread, and written into the
    // package's "QuickLook" folder unless a later save came first; the save never waits for it.
    virtual void documentSaved(const QString &packagePath, const std::optional<QString> &contentFingerprint,
        const GlimmetPackage::SaveSnapshot &saved)
    {
        (void)packagePath;
        (void)contentFingerprint;
        (void)saved;
    }
    // Runs `done` once the previews of the saves made so far are in their packages, or given
    // up; at once when none are being made. Closing the document waits for it.
    virtual void whenSavedPreviewsWritten(std::function<void()> done) { done(); }

    // The "QuickLook" folder's files: "Thumbnail.png" and "Preview.pdf", each only when
    // given; empty (no folder) when both are absent.
    [[nodiscard]] static GlimmetPackage::Files quickLookWrapper(
        const std::optional<QByteArray> &thumbnailPNG, const std::optional<QByteArray> &previewPDF);

    // A service over the engine's image store (none when the document has no engine).
    [[nodiscard]] static std::shared_ptr<DocumentPreviewServicing> make(ArtboardImageStore *store);

protected:
    DocumentPreviewServicing() = default;
};
