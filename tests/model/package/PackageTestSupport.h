/*
 * Builds package folders on disk, and the JSON bytes to put in them, for tests: artboardJSON makes
 * a record, documentJSON wraps records by plain concatenation, and makePackage writes the result.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <map>
#include <optional>

namespace PackageTestSupport {

// Missing parent folders are created first, because QFile::open does not make them. A short write
// counts as failure.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened and an empty file both give an empty array.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A package folder with an optional "Document.json" and, when given, an "Assets" folder.
inline QString makePackage(const QString &folder, const std::optional<QByteArray> &documentJSON,
    const std::optional<std::map<QString, QByteArray>> &assets = std::nullopt)
{
    QDir().mkpath(folder);
    if (documentJSON)
        writeFile(folder + QStringLiteral("/Document.json"), *documentJSON);
    // An empty map still creates an empty "Assets" folder; only nullopt leaves the folder out.
    if (assets) {
        QDir().mkpath(folder + QStringLiteral("/Assets"));
        for (const auto &[name, bytes] : *assets)
            writeFile(folder + QStringLiteral("/Assets/") + name, bytes);
    }
    return folder;
}

// One artboard record; `extra` is spliced in as further keys (",\"key\":...").
inline QByteArray artboardJSON(const char *id, const char *extra = "")
{
    return QByteArray(R"({"id":")") + id
        + R"(","name":"Board","position":[0,0,0],"size":[1.5075,3.2775],"background":{"color":{"hex":"#102030FF"}},)"
          R"("models":[],"textBlocks":[])"
        + extra + "}";
}

// `artboards` is the inside of the JSON array, so the caller puts commas between several records;
// empty input gives "artboards":[].
inline QByteArray documentJSON(const QByteArray &artboards, const char *extra = "")
{
    return QByteArray(R"({"schemaVersion":1,"artboards":[)") + artboards + "]" + extra + "}";
}

} // namespace PackageTestSupport
