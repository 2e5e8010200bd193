#pragma once

#include <QStringView>

// Whether `text` is an identifier a request path may carry as one segment: letters,
// digits and '-' only, so it can never add a segment, climb out of one or start a query.
[[nodiscard]] bool isPlainPathSegment(QStringView text);

// Whether every segment of `path` ("/v1/apps/123/appStoreVersions") is plain.
[[nodiscard]] bool isPlainPath(QStringView path);
