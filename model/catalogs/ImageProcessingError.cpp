/*
 * Turns the stored refusal case into an alert's title, explanation and identifier, each by
 * visiting the variant with one lambda per alternative. None of the three visits has a catch-all,
 * so an alternative added to Case does not compile until all of them handle it. Titles and
 * explanations go through translation, while identifiers are built from the raw values and stay
 * the same in every language.
 */
#include "model/catalogs/ImageProcessingError.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Merges several lambdas into one callable for std::visit. The using declaration puts their call
// operators into one overload set; without it the call would be ambiguous between the bases.
template <class... Ts> struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

// Looks the text up under one fixed context, which the translation files must use too; a text
// without a translation comes back as given.
QString tr(const char *text)
{
    return QCoreApplication::translate("ImageProcessingError", text);
}

constexpr double bytesPerMegabyte = 1024.0 * 1024.0;

} // namespace

QString ImageProcessingError::errorDescription() const
{
    return std::visit(Overloaded {
                          [](const UnsupportedFormat &) { return tr("Unsupported Image Format"); },
                          [](const FileTooLarge &) { return tr("Image File Too Large"); },
                          [](const ProcessingFailed &) { return tr("Image Processing Failed"); },
                          [](const InvalidFile &) { return tr("Invalid Image File"); },
                      },
        m_case);
}

QString ImageProcessingError::failureReason() const
{
    return std::visit(
        Overloaded {
            [](const UnsupportedFormat &e) {
                return tr("This file format is not supported. Please use PNG, JPEG, or HEIC images. (Found: .%1)")
                    .arg(e.extension);
            },
            [](const FileTooLarge &e) {
                // For 78643200 bytes against a limit of 52428800 this reads "File: 75.0MB, Limit:
                // 50MB". The 50MB in the sentence is fixed text, while %2 follows maxSizeBytes, so
                // a changed limit has to be changed in both.
                return tr("This image file is too large to process safely. Please use images smaller than 50MB. "
                          "(File: %1MB, Limit: %2MB)")
                    .arg(QString::asprintf("%.1f", double(e.sizeBytes) / bytesPerMegabyte),
                        QString::asprintf("%.0f", double(e.maxSizeBytes) / bytesPerMegabyte));
            },
            [](const ProcessingFailed &e) {
                const QString sentence = tr("The image could not be processed. Please try a different image or "
                                            "check if the file is corrupted.");
                if (!e.underlyingError)
                    return sentence;
                return sentence + QStringLiteral(" (") + *e.underlyingError + QLatin1Char(')');
            },
            [](const InvalidFile &e) {
                return tr("The selected file appears to be corrupted or is not a valid image file. (%1)").arg(e.reason);
            },
        },
        m_case);
}

QString ImageProcessingError::id() const
{
    return std::visit(Overloaded {
                          [](const UnsupportedFormat &e) { return QStringLiteral("unsupported_") + e.extension; },
                          [](const FileTooLarge &e) {
                              // Two files of equal size refused under the same limit share an
                              // identifier: 60000000 bytes against 52428800 gives
                              // "too_large_60000000_52428800".
                              return QStringLiteral("too_large_%1_%2").arg(e.sizeBytes).arg(e.maxSizeBytes);
                          },
                          [](const ProcessingFailed &) { return QStringLiteral("processing_failed"); },
                          // Stable within one run only, like the reason's string hash.
                          [](const InvalidFile &e) {
                              return QStringLiteral("invalid_%1").arg(qHash(e.reason, QHashSeed::globalSeed()));
                          },
                      },
        m_case);
}
