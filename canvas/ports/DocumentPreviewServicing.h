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

    // The cached previews, each only while the service holds it.
    [[nodiscard]] virtual std::optional<QByteArray> cachedThumbnailPNG() const = 0;
    [[nodiscard]] virtual std::optional<QByteArray> cachedPreviewPDF() const = 0;
    // What a save copies: the cached previews when they show the content `encodedPayload`
    // encodes, else none, so a package never carries a picture of an older state.
    [[nodiscard]] virtual GlimmetPackage::StoredPreviews previewsShowing(const QByteArray &encodedPayload) const = 0;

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
    // The document was just written to `packagePath` with `payload`. When the cached previews do
    // not show that content, the package was written without them: they are rendered now from
    // the document's settled artboards, off the main thread, and written into the package's
    // "QuickLook" folder unless the document changed or a later save came first. The save
    // never waits for it.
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
