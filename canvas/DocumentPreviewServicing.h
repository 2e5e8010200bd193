#pragma once

#include "model/package/GlimmetPackage.h"

#include <QByteArray>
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

    // What a save copies: each only while the service holds it and its cache is usable.
    [[nodiscard]] virtual std::optional<QByteArray> cachedThumbnailPNG() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> cachedPreviewPDF() const = 0;

    // The service refers back to its document weakly.
    virtual void setDocument(std::weak_ptr<GlimmetDocument> document) = 0;
    [[nodiscard]] virtual bool isStopped() const = 0;
    virtual void stop() = 0;
    // Arms the change observation that re-renders the previews; nothing once stopped.
    virtual void startObserving() = 0;
    // May take an opened package's stored previews as its cache.
    virtual void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews) = 0;
    // The document was just written to `packagePath` with `payload`. When the cached previews do
    // not show that content, they are rendered now, off the main thread, and written into the
    // package's "QuickLook" folder unless a later save came first. The save never waits for it.
    virtual void documentSaved(const QString &packagePath, const GlimmetFilePayload &payload)
    {
        (void)packagePath;
        (void)payload;
    }

    // The "QuickLook" folder's files: "Thumbnail.png" and "Preview.pdf", each only when
    // given; empty (no folder) when both are absent.
    [[nodiscard]] static GlimmetPackage::Files quickLookWrapper(
        const std::optional<QByteArray> &thumbnailPNG, const std::optional<QByteArray> &previewPDF);

    // A service over the engine's image store (none when the document has no engine).
    [[nodiscard]] static std::shared_ptr<DocumentPreviewServicing> make(ArtboardImageStore *store);

protected:
    DocumentPreviewServicing() = default;
};
