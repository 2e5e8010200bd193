#pragma once

#include "model/package/AppStoreMetadataEntry.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

// "AppStoreMetadataEntryUpdated": the store stored or removed one language's texts.
// User info: "languageKey" (the resolved key) and "entry" (the texts now in effect).
struct AppStoreMetadataEntryUpdated {
    QString languageKey;
    AppStoreMetadataEntry entry;

    [[nodiscard]] static const QString &notificationName();
    [[nodiscard]] QVariantMap userInfo() const;
    // On the default notification center, with no sender.
    void post() const;
};

Q_DECLARE_METATYPE(AppStoreMetadataEntry)
