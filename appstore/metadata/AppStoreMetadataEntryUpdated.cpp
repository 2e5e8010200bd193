/*
 * Carries a language key and its texts to observers as a user-info map; the entry travels as a
 * typed QVariant, so receivers must extract it by that type.
 */
#include "appstore/metadata/AppStoreMetadataEntryUpdated.h"

#include "platform/NotificationCenter.h"

const QString &AppStoreMetadataEntryUpdated::notificationName()
{
    static const QString name = QStringLiteral("AppStoreMetadataEntryUpdated");
    return name;
}

QVariantMap AppStoreMetadataEntryUpdated::userInfo() const
{
    return { { QStringLiteral("languageKey"), languageKey }, { QStringLiteral("entry"), QVariant::fromValue(entry) } };
}

void AppStoreMetadataEntryUpdated::post() const
{
    NotificationCenter::defaultCenter().post(notificationName(), nullptr, userInfo());
}
