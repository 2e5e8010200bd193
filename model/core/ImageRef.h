#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <variant>

// Where an image comes from: a file, an image of the document, or an application resource.
struct ImageRef {
    struct Url {
        QUrl url;
        friend bool operator==(const Url &, const Url &) = default;
    };
    struct Document {
        QString name;
        friend bool operator==(const Document &, const Document &) = default;
    };
    struct Bundle {
        QString name;
        friend bool operator==(const Bundle &, const Bundle &) = default;
    };

    std::variant<Url, Document, Bundle> value;

    static ImageRef fromUrl(QUrl url) { return { Url { std::move(url) } }; }
    static ImageRef document(QString name) { return { Document { std::move(name) } }; }
    static ImageRef bundle(QString name) { return { Bundle { std::move(name) } }; }

    [[nodiscard]] std::optional<QUrl> url() const;
    [[nodiscard]] std::optional<QString> documentName() const;
    [[nodiscard]] std::optional<QString> bundleName() const;
    // The picture's file name: the document or resource name, or the URL's last path component.
    [[nodiscard]] QString fileName() const;

    // The file URL "/tmp/placeholder" that records keep for a missing image. It lies in the
    // shared temporary folder, where any local user may put a file or a pipe, so it is
    // never opened: whatever shows a missing image shows it instead.
    static QUrl placeholderURL();
    [[nodiscard]] static bool isPlaceholderPath(const QString &path);
    [[nodiscard]] static bool isPlaceholderURL(const QUrl &url);
    [[nodiscard]] bool isPlaceholder() const;

    friend bool operator==(const ImageRef &, const ImageRef &) = default;
};

size_t qHash(const ImageRef &ref, size_t seed = 0);

template <> struct std::hash<ImageRef> {
    size_t operator()(const ImageRef &ref) const { return qHash(ref); }
};

// {"type": "url"|"document"|"bundle", "url" | "name": ...}; reading throws JsonDecodingError.
void to_json(nlohmann::json &json, const ImageRef &ref);
void from_json(const nlohmann::json &json, ImageRef &ref);

// The last component of a URL's path, as a file name ("" for an empty path).
QString lastPathComponent(const QUrl &url);
