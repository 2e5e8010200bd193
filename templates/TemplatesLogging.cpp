/*
 * Defines the lcViewModels category; its debug messages stay off by default.
 */
#include "templates/TemplatesLogging.h"

Q_LOGGING_CATEGORY(lcViewModels, "glimmet.templates.viewmodels", QtInfoMsg)
