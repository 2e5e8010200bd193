#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// What the App Store area reaches that the application supplies: the user notifications
// of a publish run and the all-time count of uploaded designs. AppServices installs it
// at start-up; a default-constructed value is what runs with nothing installed.
struct AppStoreServices {
    std::function<void(qint64 count, const QString &version, const QString &platformName)> postUploadComplete;
    // `message` is a complete sentence.
    std::function<void(const QString &message)> postUploadFailed;
    std::function<void(qint64 count, const QString &version)> postMetadataPublished;
    // The all-time "Designs Uploaded" count, and its increment after a run. None: 0 and nothing.
    std::function<qint64()> uploadedDesignsCount;
    std::function<void(qint64 count)> addUploadedDesigns;

    [[nodiscard]] static const AppStoreServices &current();
    // Makes `services` current; returns the ones it replaces.
    static AppStoreServices install(AppStoreServices services);
    static void reset();
};
