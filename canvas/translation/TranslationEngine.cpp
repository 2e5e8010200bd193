/*
 * Maps the translation engines to their names and back. The reverse lookup compares against the
 * forward one, so both share one set of strings.
 */
#include "canvas/translation/TranslationEngine.h"

QString rawValue(TranslationEngine engine)
{
    switch (engine) {
    case TranslationEngine::apple:
        return QStringLiteral("apple");
    case TranslationEngine::openAI:
        return QStringLiteral("openAI");
    case TranslationEngine::manual:
        return QStringLiteral("manual");
    }
    return {};
}

std::optional<TranslationEngine> translationEngineFromRawValue(QStringView text)
{
    // A new engine has to be listed here too, or its name reads back as nullopt.
    for (auto engine : { TranslationEngine::apple, TranslationEngine::openAI, TranslationEngine::manual }) {
        if (text == rawValue(engine))
            return engine;
    }
    return std::nullopt;
}
