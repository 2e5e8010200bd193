#pragma once

#include "model/package/AppStoreMetadataEntry.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The character checks App Store texts share: hidden control characters, the characters
// App Store Connect names in a rejection, and visible descriptions of them for messages.
struct AppStoreMetadataText {
    // The field a rejection names; its own order, apart from AppStoreMetadataField's.
    enum class Field { description, promotionalText, whatsNew };

    struct Rejection {
        std::optional<Field> field;
        // Never empty: one-scalar strings decoded from "U+" codes, or the chunks as written.
        QStringList characters;
        friend bool operator==(const Rejection &, const Rejection &) = default;
    };

    // C0 and C1 controls and DEL, less tab, line feed and carriage return.
    [[nodiscard]] static bool isHidden(char32_t scalar);
    // The distinct hidden scalars in order of first appearance.
    [[nodiscard]] static std::vector<char32_t> hiddenCharacters(const QString &text);
    // Those scalars described and joined with ", "; empty when there are none.
    [[nodiscard]] static QString describeHiddenCharacters(const QString &text);
    [[nodiscard]] static QString removingHiddenCharacters(const QString &text);
    // Each of the three texts without its hidden scalars: what a publish sends.
    [[nodiscard]] static AppStoreMetadataEntry removingHiddenCharacters(const AppStoreMetadataEntry &entry);
    // The remembered strings found in the NFC form of the text, ascending.
    [[nodiscard]] static QStringList rejectedCharacters(const QString &text, const QSet<QString> &remembered);
    // The NFC form of the text without the remembered strings, longest first.
    [[nodiscard]] static QString removingRejectedCharacters(const QString &text, const QSet<QString> &remembered);
    [[nodiscard]] static QString describe(char32_t scalar);
    // One-scalar strings described, the rest unchanged, joined with ", ".
    [[nodiscard]] static QString describeCharacters(const QStringList &characters);
    // Every "contain the following character(s): …" statement of an error detail, in order.
    [[nodiscard]] static std::vector<Rejection> rejections(const QString &errorDetail);
    [[nodiscard]] static std::optional<Field> field(const QString &phrase);
    // "Description", "Promotional Text", "What's New"; none: "the metadata".
    [[nodiscard]] static QString fieldName(std::optional<Field> field);
};
