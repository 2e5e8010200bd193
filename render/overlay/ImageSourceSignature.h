#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <variant>

struct VXImageBlock;

// Which picture an image layer draws, with enough of the file's state that a changed
// file gives a different signature.
struct ImageSourceSignature {
    struct Url {
        QString path;
        std::optional<QDateTime> modDate;
        std::optional<qint64> fileSize;
        friend bool operator==(const Url &, const Url &) = default;
    };
    struct Bundle {
        QString name;
        friend bool operator==(const Bundle &, const Bundle &) = default;
    };

    std::variant<Url, Bundle> value;

    static ImageSourceSignature url(
        QString path, std::optional<QDateTime> modDate = std::nullopt, std::optional<qint64> fileSize = std::nullopt)
    {
        return { Url { std::move(path), std::move(modDate), fileSize } };
    }
    static ImageSourceSignature bundle(QString name) { return { Bundle { std::move(name) } }; }
    // A file's path with its modification date and size (each absent when unreadable);
    // a document image's name without either; a resource's name.
    static ImageSourceSignature fromImageBlock(const VXImageBlock &block);

    // The name under which the decoded picture is cached; none for a file signature
    // without date and size, whose picture is decoded on every use.
    [[nodiscard]] std::optional<QString> cacheKey() const;
    // What the loader is given: the path or the name.
    [[nodiscard]] QString loaderName() const;

    friend bool operator==(const ImageSourceSignature &, const ImageSourceSignature &) = default;
};

size_t qHash(const ImageSourceSignature &signature, size_t seed = 0);
