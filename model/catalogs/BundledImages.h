#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Where an image the application ships is found by the name a document or a catalog gives
// it (an ImageRef of type "bundle"): the one lookup the canvas, the previews, the export
// and the package's embedding of built-in backgrounds share.
class BundledImages
{
public:
    // The image file of that name among the shipped resources, first hit wins: the name as
    // it stands, then with each of `extensions`, at the top of the resources, in the folder
    // the built-in backgrounds ship in, then in "Assets/Background Images" and "Background
    // Images"; failing those, a file of those folders whose name without its extension
    // equals `name` ignoring case. None for a name that is not a plain file name, and for a
    // file whose real place (links resolved) lies outside the resources.
    [[nodiscard]] static std::optional<QString> path(const QString &name);
    // The shipped file of exactly that name, from the first of those folders that holds one;
    // for loaders that try names of their own in their own order.
    [[nodiscard]] static std::optional<QString> file(const QString &fileName);

    // The folders searched, below the resources, in order ("" is the top).
    static const QStringList &folders();
    // "png", "jpg", "jpeg", "heic", "tiff", "webp".
    static const QStringList &extensions();
};
