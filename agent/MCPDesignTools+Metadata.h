#pragma once

#include "platform/mcp/MCPToolResult.h"

#include <QString>
#include <QStringList>
#include <memory>

struct MCPToolCall;
class AppStoreMetadataStoring;
class UndoCoordinator;

// A document's App Store texts per language: reading and writing one language's texts,
// listing the languages that have texts, and queueing the translation of the base texts.
// The texts are stored as sent; App Store limits apply when they are uploaded.
namespace MCPDesignTools {

[[nodiscard]] MCPToolResult localizationGetMetadata(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationSetMetadata(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationListMetadataLanguages(const MCPToolCall &call);
[[nodiscard]] MCPToolResult localizationTranslateMetadata(const MCPToolCall &call);

// Puts the translated strings into the fields that were sent, position by position, and
// stores the target language's entry; fields beyond the last string keep their texts.
// With the document's coordinator that is one step of its own, "Translate App Store
// Texts", as the texts it replaces may be the user's.
void applyTranslatedMetadata(const QStringList &translations, const QStringList &fields, const QString &languageCode,
    const std::shared_ptr<AppStoreMetadataStoring> &store, UndoCoordinator *coordinator = nullptr);

} // namespace MCPDesignTools
