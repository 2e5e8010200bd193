#pragma once

#include "appstore/metadata/AppStoreMetadataText.h"
#include "platform/Observed.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ASCAPIError;
class UserDefaults;

// Every character App Store Connect has rejected so far, kept across launches under
// "AppStoreMetadata.rejectedCharacters" (ascending). It only grows. Main thread.
class AppStoreMetadataRejectionMemory
{
public:
    static inline const QString defaultsKey = QStringLiteral("AppStoreMetadata.rejectedCharacters");

    explicit AppStoreMetadataRejectionMemory(UserDefaults &defaults);
    // Over the standard user defaults, made on first use.
    [[nodiscard]] static AppStoreMetadataRejectionMemory &shared();

    // Observed as "characters".
    [[nodiscard]] const QSet<QString> &characters() const;
    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }

    // Adds the new non-empty strings in one change and saves; nothing new writes nothing.
    void remember(const QStringList &characters);
    // Remembers the characters these rejections name and answers one sentence per rejection
    // ("App Store Connect rejected … in Description."), joined with spaces.
    QString rememberRejections(const std::vector<AppStoreMetadataText::Rejection> &rejections);
    // The same for the rejections an App Store Connect refusal names in its message; none
    // when the error names no characters.
    std::optional<QString> rememberRejections(const ASCAPIError &error);
    void save();

private:
    UserDefaults &m_defaults;
    mutable ObservationRegistrar m_registrar;
    Observed<QSet<QString>> m_characters { m_registrar, "characters" };
};
