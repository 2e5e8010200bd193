/*
 * Chooses the preview service for a document and packs the previews for a save. make asks the
 * factory in CanvasServices when one is set and otherwise creates a service that holds nothing, so
 * a document can call its service the same way in both cases.
 */
#include "canvas/DocumentPreviewServicing.h"

#include "canvas/CanvasServices.h"

namespace {

// Holds no previews: without the preview area a save writes no "QuickLook" rather
// than previews that no longer match the document.
class NoDocumentPreviews final : public DocumentPreviewServicing
{
public:
    std::optional<QByteArray> cachedThumbnailPNG() const override { return std::nullopt; }
    std::optional<QByteArray> cachedPreviewPDF() const override { return std::nullopt; }
    void setDocument(std::weak_ptr<GlimmetDocument>) override {}
    bool isStopped() const override { return m_stopped; }
    // Remembered even with nothing to stop, since a document asks isStopped before it starts the
    // observation.
    void stop() override { m_stopped = true; }
    void startObserving() override {}
    void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &) override {}

private:
    bool m_stopped = false;
};

} // namespace

GlimmetPackage::Files DocumentPreviewServicing::quickLookWrapper(const std::optional<QByteArray> &thumbnailPNG,
                                                                 const std::optional<QByteArray> &previewPDF)
{
    GlimmetPackage::Files files;
    if (thumbnailPNG)
        files.emplace(GlimmetPackage::thumbnailFileName, *thumbnailPNG);
    if (previewPDF)
        files.emplace(GlimmetPackage::previewFileName, *previewPDF);
    return files;
}

std::shared_ptr<DocumentPreviewServicing> DocumentPreviewServicing::make(ArtboardImageStore *store)
{
    // The factory is copied out, so the call does not depend on the services keeping it meanwhile.
    if (const auto factory = CanvasServices::current().makeDocumentPreviews)
        return factory(store);
    return std::make_shared<NoDocumentPreviews>();
}
