#pragma once

#include <QLoggingCategory>

// The model area's logging categories, "glimmet.model.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// Template documents that could not be read.
Q_DECLARE_LOGGING_CATEGORY(lcTemplateLoading)

// What of a document could not be read and was left out.
Q_DECLARE_LOGGING_CATEGORY(lcDocumentReading)
