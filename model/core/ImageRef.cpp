/*
 * Reads, names, hashes and serialises an image reference, whose value is a variant holding a URL,
 * a document name or a bundle name. Functions that handle all three test for Url, then Document,
 * and take Bundle as the remainder. The JSON "type" string records which alternative is held, so
 * to_json and from_json must agree on it.
 */
#include "model/core/ImageRef.h"

#include "model/core/JsonDecodingError.h"

#include <QDir>
#include <QHashFunctions>
#include <nlohmann/json.hpp>

std::optional<QUrl> ImageRef::url() const
{
    if (const auto *u = std::get_if<Url>(&value))
        return u->url;
    return std::nullopt;
}

std::optional<QString> ImageRef::documentName() const
{
    if (const auto *d = std::get_if<Document>(&value))
        return d->name;
    return std::nullopt;
}

std::optional<QString> ImageRef::bundleName() const
{
    if (const auto *b = std::get_if<Bundle>(&value))
        return b->name;
    return std::nullopt;
}

QString ImageRef::fileName() const
{
    if (const auto *u = std::get_if<Url>(&value))
        return lastPathComponent(u->url);
    if (const auto *d = std::get_if<Document>(&value))
        return d->name;
    // std::get throws when another alternative is held, so a fourth one would need its own test
    // above.
    return std::get<Bundle>(value).name;
}

QUrl ImageRef::placeholderURL()
{
    return QUrl::fromLocalFile(QStringLiteral("/tmp/placeholder"));
}

// Cleaning the path first lets other spellings match, such as "/tmp//placeholder" or
// "/tmp/placeholder/". The literal must stay equal to the path in placeholderURL.
bool ImageRef::isPlaceholderPath(const QString &path)
{
    return !path.isEmpty() && QDir::cleanPath(path) == QLatin1String("/tmp/placeholder");
}

bool ImageRef::isPlaceholderURL(const QUrl &url)
{
    return url.isLocalFile() && isPlaceholderPath(url.toLocalFile());
}

bool ImageRef::isPlaceholder() const
{
    const auto *u = std::get_if<Url>(&value);
    return u && isPlaceholderURL(u->url);
}

QString lastPathComponent(const QUrl &url)
{
    // Decoded, so a file named "100%.png" is called that and not "100%25.png".
    QString path = url.path(QUrl::FullyDecoded);
    // A trailing slash names the folder itself, as with directory URLs.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The root has no last component; without this return the line below would give an empty
    // string.
    if (path == QLatin1String("/"))
        return path;
    // With no slash, lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

size_t qHash(const ImageRef &ref, size_t seed)
{
    // Mixing in the alternative's index gives a document and a bundle of the same name different
    // seeds.
    seed = qHash(qsizetype(ref.value.index()), seed);
    if (const auto *u = std::get_if<ImageRef::Url>(&ref.value))
        return qHash(u->url, seed);
    if (const auto *d = std::get_if<ImageRef::Document>(&ref.value))
        return qHash(d->name, seed);
    return qHash(std::get<ImageRef::Bundle>(ref.value).name, seed);
}

void to_json(nlohmann::json &json, const ImageRef &ref)
{
    json = nlohmann::json::object();
    if (const auto *u = std::get_if<ImageRef::Url>(&ref.value)) {
        json["type"] = "url";
        // Written fully encoded because from_json parses strictly: a space goes out as "%20",
        // which strict mode accepts.
        json["url"] = u->url.toString(QUrl::FullyEncoded).toStdString();
    } else if (const auto *d = std::get_if<ImageRef::Document>(&ref.value)) {
        json["type"] = "document";
        json["name"] = d->name.toStdString();
    } else {
        json["type"] = "bundle";
        json["name"] = std::get<ImageRef::Bundle>(ref.value).name.toStdString();
    }
}

// The reference is assigned last in each branch, so a throw leaves it unchanged.
void from_json(const nlohmann::json &json, ImageRef &ref)
{
    const QString type = JsonRead::string(json, "type");
    if (type == QLatin1String("url")) {
        const QUrl url(JsonRead::string(json, "url"), QUrl::StrictMode);
        // An empty string also fails here, since an empty QUrl is not valid.
        if (!url.isValid())
            throw JsonDecodingError(JsonDecodingError::Kind::dataCorrupted, "url", "Invalid URL string.");
        ref = ImageRef::fromUrl(url);
    } else if (type == QLatin1String("document")) {
        ref = ImageRef::document(JsonRead::string(json, "name"));
    } else if (type == QLatin1String("bundle")) {
        ref = ImageRef::bundle(JsonRead::string(json, "name"));
    } else {
        throw JsonDecodingError(
            JsonDecodingError::Kind::dataCorrupted, "type", "Invalid ImageRef type: " + type.toStdString());
    }
}
