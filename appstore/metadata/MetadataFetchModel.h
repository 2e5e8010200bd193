#pragma once

#include "appstore/ASCAPIClient.h"
#include "appstore/metadata/AppStoreMetadataField.h"
#include "appstore/metadata/AppStoreMetadataStore.h"
#include "platform/CancellationToken.h"
#include "platform/Observed.h"

#include <QCoro/QCoroTask>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class UndoCoordinator;

// One request to import an App Store text: which field of which language.
struct MetadataFetchRequest {
    QUuid id = QUuid::createUuid();
    AppStoreMetadataField field = AppStoreMetadataField::description;
    // The language key of the entry to fill; none for the base language.
    std::optional<QString> language;
    // The document's base language code ("" when it has none).
    QString sourceLanguage;
    QString languageLabel;
};

// The App Store Connect reads of an import.
struct MetadataFetchService {
    std::function<QCoro::Task<std::vector<ASCAPIClient::AppItem>>(QString jwt, CancellationToken token)> apps;
    std::function<QCoro::Task<std::vector<ASCAPIClient::VersionItem>>(
        QString appID, QString platform, QString jwt, CancellationToken token)>
        versions;
    // None when the version has no localization in the locale.
    std::function<QCoro::Task<std::optional<AppStoreMetadataEntry>>(
        QString jwt, QString versionID, QString locale, CancellationToken token)>
        metadata;

    // Over a client made for every call (the default client when none is given).
    [[nodiscard]] static MetadataFetchService live(std::function<ASCAPIClient()> makeClient = {});
};

// "Live" for a live version, else the state's title.
[[nodiscard]] QString metadataVersionStatusTitle(const ASCAPIClient::VersionItem &version);
// READY_FOR_SALE on the App Store, else READY_FOR_DISTRIBUTION as an app version.
[[nodiscard]] bool isLiveVersion(const ASCAPIClient::VersionItem &version);

// The state of one import sheet: the account's apps, an app's versions on one platform,
// the chosen version's text of the field, and the rules of replacing the local text.
// One load at a time; a superseded load's results are dropped. Observed per property
// ("apps", "versions", "appID", "platform", "versionID", "preview", "isLoading", "error",
// "reviewedRevision", "reviewedText", "showingUpdatedText"). Main thread.
class MetadataFetchModel : public std::enable_shared_from_this<MetadataFetchModel>
{
public:
    using TokenMaker = std::function<QString()>;
    using Operation = std::function<QCoro::Task<>(std::weak_ptr<MetadataFetchModel> model, QUuid generation)>;

    static inline const QString noLocaleMessage
        = QStringLiteral("This document language has no supported App Store Connect locale.");
    static inline const QString translationBusyMessage
        = QStringLiteral("Wait for this language’s translation to finish before replacing its text.");
    static inline const QString localTextChangedMessage
        = QStringLiteral("The local text changed. Review the current text before replacing it.");

    [[nodiscard]] static std::shared_ptr<MetadataFetchModel> make(MetadataFetchRequest request,
        const AppStoreMetadataStore &store, MetadataFetchService service, TokenMaker makeJWT);

    [[nodiscard]] ObservationRegistrar &registrar() const { return m_registrar; }
    [[nodiscard]] const MetadataFetchRequest &request() const { return m_request; }
    [[nodiscard]] const std::vector<ASCAPIClient::AppItem> &apps() const;
    [[nodiscard]] const std::vector<ASCAPIClient::VersionItem> &versions() const;
    [[nodiscard]] const QString &appID() const;
    [[nodiscard]] const QString &platform() const;
    [[nodiscard]] const QString &versionID() const;
    [[nodiscard]] const std::optional<QString> &preview() const;
    [[nodiscard]] bool isLoading() const;
    [[nodiscard]] const std::optional<QString> &error() const;
    [[nodiscard]] qint64 reviewedRevision() const;
    [[nodiscard]] const QString &reviewedText() const;
    [[nodiscard]] bool showingUpdatedText() const;
    [[nodiscard]] const QUuid &generation() const { return m_generation; }

    void setApps(std::vector<ASCAPIClient::AppItem> apps);
    void setVersions(std::vector<ASCAPIClient::VersionItem> versions);
    void setAppID(QString appID);
    void setPlatform(QString platform);
    void setVersionID(QString versionID);

    // Cancels the current load and starts `operation` under a new generation.
    void run(Operation operation);
    void cancel();

    // The operations run() takes; each checks after every wait that it is still current.
    [[nodiscard]] static Operation loadApps(std::optional<AppStoreMetadataStore::FetchSource> source, QString bundleID);
    [[nodiscard]] static Operation loadVersions();
    [[nodiscard]] static Operation loadPreview();

    void reviewCurrentText(const AppStoreMetadataStore &store);
    // True when the local text was replaced (one undo step "Import " and the field's title).
    bool apply(AppStoreMetadataStore &store, const std::shared_ptr<UndoCoordinator> &coordinator, bool translationBusy,
        int credentialsRevision);

    // The request's field of the store's entry of its language.
    [[nodiscard]] QString localText(const AppStoreMetadataStore &store) const;

private:
    MetadataFetchModel(MetadataFetchRequest request, const AppStoreMetadataStore &store, MetadataFetchService service,
        TokenMaker makeJWT);

    [[nodiscard]] bool isCurrent(const QUuid &generation) const;
    void finishLoading(const QUuid &generation);
    void setPreview(std::optional<QString> preview);
    void setLoading(bool loading);
    void setError(std::optional<QString> error);
    static QCoro::Task<> runLoad(std::weak_ptr<MetadataFetchModel> model, QUuid generation, Operation operation);
    static QCoro::Task<> appsStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation,
        std::optional<AppStoreMetadataStore::FetchSource> source, QString bundleID);
    static QCoro::Task<> versionsStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation);
    static QCoro::Task<> previewStep(std::weak_ptr<MetadataFetchModel> model, QUuid generation);

    MetadataFetchRequest m_request;
    mutable ObservationRegistrar m_registrar;
    Observed<std::vector<ASCAPIClient::AppItem>> m_apps { m_registrar, "apps" };
    Observed<std::vector<ASCAPIClient::VersionItem>> m_versions { m_registrar, "versions" };
    Observed<QString> m_appID { m_registrar, "appID" };
    Observed<QString> m_platform { m_registrar, "platform", QStringLiteral("IOS") };
    Observed<QString> m_versionID { m_registrar, "versionID" };
    Observed<std::optional<QString>> m_preview { m_registrar, "preview" };
    Observed<bool> m_isLoading { m_registrar, "isLoading", false };
    Observed<std::optional<QString>> m_error { m_registrar, "error" };
    Observed<qint64> m_reviewedRevision { m_registrar, "reviewedRevision", 0 };
    Observed<QString> m_reviewedText { m_registrar, "reviewedText" };
    Observed<bool> m_showingUpdatedText { m_registrar, "showingUpdatedText", false };
    MetadataFetchService m_service;
    TokenMaker m_makeJWT;
    QUuid m_generation = QUuid::createUuid();
    CancellationToken m_token;
};
