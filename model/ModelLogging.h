#pragma once

#include <QLoggingCategory>

// The model area's logging categories, "glimmet.model.<topic>"; QT_LOGGING_RULES turns them on
// or off (README.md lists them).

// Template documents that could not be read.
Q_DECLARE_LOGGING_CATEGORY(lcTemplateLoading)

// Parts of a document that could not be read and were left out.
Q_DECLARE_LOGGING_CATEGORY(lcDocumentReading)
