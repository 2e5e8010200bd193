#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Who fills in a language's texts: the on-device translator, a cloud language model, or
// nobody (manual entry).
enum class TranslationEngine { apple, openAI, manual };

// "apple", "openAI", "manual".
[[nodiscard]] QString rawValue(TranslationEngine engine);
// Only the exact raw values are accepted.
[[nodiscard]] std::optional<TranslationEngine> translationEngineFromRawValue(QStringView text);
