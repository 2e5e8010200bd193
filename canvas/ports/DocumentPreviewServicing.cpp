#include "canvas/ports/DocumentPreviewServicing.h"

#include "canvas/CanvasServices.h"

#include <QCryptographicHash>

namespace {

// Renders nothing. Until the preview area renders previews, an opened package's own
// ones are kept as they were while the document is unchanged: a save must not drop what
// it cannot make again, nor keep a picture of what the document no longer shows.
class NoDocumentPreviews final : public DocumentPreviewServicing
{
public:
    std::optional<QByteArray> cachedThumbnailPNG() const override { return m_stored.thumbnailPNG; }
    std::optional<QByteArray> cachedPreviewPDF() const override { return m_stored.previewPDF; }
    GlimmetPackage::StoredPreviews previewsToSave(const QByteArray &encodedPayload) const override
    {
        return digest(encodedPayload) == m_storedContent ? m_stored : GlimmetPackage::StoredPreviews {};
    }
    void setDocument(std::weak_ptr<GlimmetDocument>) override { }
    bool isStopped() const override { return m_stopped; }
    void stop() override { m_stopped = true; }
    void startObserving() override { }
    void adoptStoredPreviews(const GlimmetPackage::StoredPreviews &previews, const QByteArray &encodedPayload) override
    {
        m_stored = previews;
        m_storedContent = digest(encodedPayload);
    }

private:
    static QByteArray digest(const QByteArray &bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    }

    bool m_stopped = false;
    GlimmetPackage::StoredPreviews m_stored;
    // The content the stored previews show; a changed document saves without them.
    QByteArray m_storedContent;
};

} // namespace

GlimmetPackage::Files DocumentPreviewServicing::quickLookWrapper(
    const std::optional<QByteArray> &thumbnailPNG, const std::optional<QByteArray> &previewPDF)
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
    if (const auto factory = CanvasServices::current().makeDocumentPreviews)
        return factory(store);
    return std::make_shared<NoDocumentPreviews>();
}
