#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

class QImage;

// The Apple Watch screenshot vocabulary both replacement routes share: the five sizes,
// a validated file, the selection check, the outcome record and the progress events.
struct ASCWatchScreenshotReplacement {
    enum class Size { ultra, series10, series7, series4, series3 };

    // The error of the Watch checks; what users read is its message.
    class Failure : public std::runtime_error
    {
    public:
        explicit Failure(const QString &message)
            : std::runtime_error(message.toStdString())
            , message(message)
        {
        }
        QString message;
    };

    // A PNG of a supported portrait size, opaque everywhere, with the MD5 of its bytes.
    struct File {
        QString url;
        Size size = Size::ultra;
        QString checksum;

        // Reads and checks the file; a read failure passes on as std::runtime_error.
        [[nodiscard]] static File fromURL(const QString &url);
        // The bytes again, refused when they changed since the check.
        [[nodiscard]] QByteArray readVerifiedData() const;
    };
    struct Batch {
        QString locale;
        std::vector<File> files;
    };

    struct Event {
        enum class Kind { clearing, uploading, verifying, checking };
        Kind kind = Kind::checking;
        QString locale {};
        int current = 0;
        int total = 0;
        friend bool operator==(const Event &, const Event &) = default;
    };

    struct Result {
        std::map<QString, int> verified;
        std::set<QString> unchanged;
        std::set<QString> cleared;
        std::map<QString, QStringList> createdIDs;
        std::map<QString, QString> createdSetIDs;
        std::optional<QString> error;
        bool cancelled = false;

        [[nodiscard]] int verifiedScreenshotCount() const;
        [[nodiscard]] int replacedScreenshotCount() const;
        [[nodiscard]] QString summary() const;
    };

    [[nodiscard]] static std::optional<Size> sizeFor(int width, int height);
    [[nodiscard]] static std::optional<Size> sizeFromRawValue(const QString &displayType);
    [[nodiscard]] static QString rawValue(Size size);
    [[nodiscard]] static int pixelWidth(Size size);
    [[nodiscard]] static int pixelHeight(Size size);
    [[nodiscard]] static QString dimensionText(Size size);
    [[nodiscard]] static const QList<Size> &allSizes();

    [[nodiscard]] static QString md5Hex(const QByteArray &bytes);
    // Every pixel at alpha 255 once converted to RGBA8888.
    [[nodiscard]] static bool isOpaque(const QImage &image);
    // The one size all files share and one batch per language, in order; throws Failure.
    [[nodiscard]] static std::pair<Size, std::vector<Batch>> validateSelection(
        const std::vector<std::pair<QString, std::vector<File>>> &selection);
    [[nodiscard]] static QString sizeMismatchMessage(const std::vector<std::pair<QString, QSet<Size>>> &selection);
};

inline size_t qHash(ASCWatchScreenshotReplacement::Size size, size_t seed = 0) noexcept
{
    return ::qHash(int(size), seed);
}
