#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class QImage;
class RenderSessionGate;
class VXArtboard;

// A file or folder of an export could not be written: the error's domain, code and text.
class ExportFileError : public std::runtime_error
{
public:
    ExportFileError(QString domain, int code, QString description);

    [[nodiscard]] const QString &domain() const { return m_domain; }
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] const QString &description() const { return m_description; }

private:
    QString m_domain;
    int m_code = 0;
    QString m_description;
};

// Writes exported artboard images to files: folder layout by size preset, file names,
// collision-free names and PNG encoding. Holds nothing per document.
class VXRenderExporter
{
public:
    // The longest file name, in UTF-16 units after decomposition (as other systems count
    // it) and in bytes of UTF-8 (as Linux counts it): a name is kept within both.
    static constexpr int maxFileNameUnits = 255;
    static constexpr int maxFileNameBytes = 255;

    VXRenderExporter() = default;

    // Reserved characters and control characters (see below) each become "_".
    [[nodiscard]] static QString replacingReservedCharacters(const QString &text);
    // NUL, C0 and C1 controls and the bidirectional overrides and isolates each become "_".
    [[nodiscard]] static QString replacingControlCharacters(const QString &text);
    // The longest start of `text`, cut between characters (grapheme clusters), that takes
    // at most `budget` bytes of UTF-8 and `budget` UTF-16 units when decomposed.
    [[nodiscard]] static QString truncatedToBudget(const QString &text, int budget);
    [[nodiscard]] std::optional<QString> presetSubfolder(const VXArtboard &artboard) const;
    // Throws ExportFileError when a folder cannot be made.
    void createPresetSubfolders(const QString &destination, const QList<std::shared_ptr<VXArtboard>> &artboards) const;
    [[nodiscard]] QString fileName(
        const VXArtboard &artboard, const QString &prefix, const std::optional<QString> &languageCode) const;
    [[nodiscard]] static QString truncatedPNGName(const QString &baseName);
    // `taken`: paths already given out that may not be on disk yet.
    [[nodiscard]] QString uniqueFileName(
        const QString &fileName, const QString &folder, const QSet<QString> &taken = {}) const;
    // Never replaces anything at `path`, nor writes through a link there: a name taken
    // by then fails the write. Throws ExportFileError when the file cannot be written,
    // ASCOpaquePNG::Failure when a flattened image cannot be encoded.
    void writeImage(const QImage &image, const QString &path, bool flattenAlpha) const;
    // Writes like writeImage; throws ExportFileError when the file cannot be written.
    void writePNG(const QImage &image, const QString &path) const;
    [[nodiscard]] static RenderSessionGate &sessionGate();
};
