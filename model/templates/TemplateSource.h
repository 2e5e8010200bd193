#pragma once

// Where a template came from: the compiled catalog or an installed template document.
enum class TemplateSource { bundled, user };
