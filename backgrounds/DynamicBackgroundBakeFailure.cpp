/*
 * Turns the stored failure reason into one message: load and file errors bring their own text,
 * bake errors get a translated sentence.
 */
#include "backgrounds/DynamicBackgroundBakeFailure.h"

#include <QCoreApplication>

QString DynamicBackgroundBakeFailure::description() const
{
    if (const auto *load = std::get_if<DynamicBackgroundLoadError>(&reason))
        return load->description();
    if (const auto *file = std::get_if<FileError>(&reason))
        return file->message;
    switch (std::get<BakeError>(reason)) {
    case BakeError::svgNotLoadable:
        return QCoreApplication::translate(
            "DynamicBackgroundBaker", "The composed SVG could not be loaded as an image.");
    case BakeError::contextUnavailable:
        return QCoreApplication::translate(
            "DynamicBackgroundBaker", "A bitmap context of the requested size could not be created.");
    case BakeError::encodeFailed:
        // Leaves the switch for the last return, which also gives the function a result on every
        // path.
        break;
    }
    return QCoreApplication::translate("DynamicBackgroundBaker", "The baked image could not be encoded as HEIC.");
}
