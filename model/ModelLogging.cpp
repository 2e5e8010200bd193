/*
 * Holds the one definition of each logging category the header declares.
 */
#include "model/ModelLogging.h"

Q_LOGGING_CATEGORY(lcTemplateLoading, "glimmet.model.templates")
Q_LOGGING_CATEGORY(lcDocumentReading, "glimmet.model.package")
