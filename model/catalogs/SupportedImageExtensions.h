#pragma once

#include <QSet>
#include <QString>

// The lower-case file extensions that image import accepts: "png", "jpg", "jpeg", "heic".
[[nodiscard]] const QSet<QString> &supportedImageExtensions();
