#pragma once

#include "canvas/translation/CloudModelConfig.h"
#include "platform/Cancellable.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <memory>
#include <optional>

class AppTranslationSettings;
class CloudTranslationSession;
class Keychain;
class Scheduler;

// What the Translations page of the settings window shows and does, without widgets: the
// default engine, the model list, the selected model's fields and API key, the connection
// test and its log. Nothing persistent lives here: settings and keys belong to the
// translation settings and the keychain; this holds only the page's editing state.
class TranslationsTabModel : public QObject
{
    Q_OBJECT
public:
    // The on-device entry; no configuration's random identifier can equal it.
    static inline const QUuid onDeviceID = QUuid(QStringLiteral("00000000-0000-0000-0000-000000000001"));
    // Shown instead of a stored key, which is never read back into a field.
    static inline const QString maskedPlaceholder = QString(10, QChar(0x2022));
    static constexpr int statusLogLimit = 200;
    static constexpr double keyPersistDelaySeconds = 0.4;

    enum class SimpleStatus { waiting, testing, success, failure };
    [[nodiscard]] static QString word(SimpleStatus status);

    struct StatusEntry {
        QUuid id;
        QDateTime date;
        QString text;
    };

    struct ConfigRow {
        QUuid id;
        QString name;
        bool isApple = false;
        bool hasKey = true;
    };

    enum class Preset { openAI, openRouter, gemini, anthropic, custom };
    // The new configuration of a menu item, with a fresh identifier.
    [[nodiscard]] static CloudModelConfig presetConfig(Preset preset);

    TranslationsTabModel(AppTranslationSettings &settings, Keychain &keychain, CloudTranslationSession &session,
        std::shared_ptr<Scheduler> scheduler, QObject *parent = nullptr);
    ~TranslationsTabModel() override;

    // The page came on screen: picks the first selection and loads its key field.
    void appear();
    // The page left the screen: every pending key save is written now.
    void disappear();

    // --- Selection and the default engine ---
    [[nodiscard]] std::optional<QUuid> selectedConfigID() const { return m_selectedConfigID; }
    void select(const QUuid &id);
    [[nodiscard]] std::optional<CloudModelConfig> selectedCloudConfig() const;
    [[nodiscard]] std::optional<CloudModelConfig> cloudConfig(const QUuid &id) const;
    [[nodiscard]] bool isDefaultCloudConfig(const QUuid &id) const;
    void setCloudConfigDefault(const QUuid &id, bool isDefault);
    [[nodiscard]] bool onDeviceIsDefault() const;
    [[nodiscard]] bool hasOnDeviceTranslator() const;
    void setOnDeviceIsDefault(bool isDefault);
    [[nodiscard]] QUuid listRefreshToken() const { return m_listRefreshToken; }

    // --- The model list ---
    [[nodiscard]] QList<ConfigRow> configRows() const;
    [[nodiscard]] static QString rowTitle(const ConfigRow &row);
    [[nodiscard]] bool isDefault(const ConfigRow &row) const;
    void makeDefault(const ConfigRow &row);
    void removeConfig(const QUuid &id);
    void addPresetConfig(Preset preset);

    // --- The selected model's fields, written at once ---
    void setName(const CloudModelConfig &config, const QString &text);
    void setBaseURL(const CloudModelConfig &config, const QString &text);
    void setModel(const CloudModelConfig &config, const QString &text);
    void setAPIKeyHeaderName(const CloudModelConfig &config, const QString &text);
    [[nodiscard]] static QString modelPrompt(CloudModelPreset preset);
    [[nodiscard]] QString temperatureText(const CloudModelConfig &config) const;
    void setTemperatureText(const QString &text, const CloudModelConfig &config);
    [[nodiscard]] static QString sanitizeTemperatureInput(const QString &text);

    // --- The API key field ---
    [[nodiscard]] bool hasStoredKey(const QUuid &id) const;
    [[nodiscard]] QString apiKeyText(const CloudModelConfig &config, bool hasStoredKey) const;
    void setAPIKeyText(const QString &text, const CloudModelConfig &config);
    void keyFieldFocused(const CloudModelConfig &config);
    void keyFieldLeft(const CloudModelConfig &config);
    void loadKeyState(const CloudModelConfig &config);

    // --- The connection test and its log ---
    QCoro::Task<> testConnection(CloudModelConfig config);
    [[nodiscard]] SimpleStatus status(const QUuid &id) const;
    [[nodiscard]] bool isTesting(const QUuid &id) const { return m_isTestingCloud.contains(id); }
    [[nodiscard]] const QList<StatusEntry> &statusLog() const { return m_statusLog; }
    void appendStatus(const QString &text);
    void clearStatusLog();
    // The log as it is copied: newest first, each line "3:07:45 PM — text".
    [[nodiscard]] QString statusLogText() const;
    [[nodiscard]] static QString formatStatusTime(const QDateTime &date);

signals:
    // Anything the page shows changed.
    void changed();

private:
    struct KeyEntry {
        QString text;
        bool placeholder = false;
    };
    [[nodiscard]] QString storedEngine() const;
    [[nodiscard]] KeyEntry keyEntry(const CloudModelConfig &config) const;
    void setKeyEntry(const CloudModelConfig &config, KeyEntry entry);
    void update(CloudModelConfig config);
    void schedulePersistKey(const QString &text, const QUuid &id);
    void persistKey(const QString &text, const QUuid &id);
    void repairSelection();
    void renewList();
    QCoro::Task<> runConnectionTest(CloudModelConfig config);

    AppTranslationSettings &m_settings;
    Keychain &m_keychain;
    CloudTranslationSession &m_session;
    std::shared_ptr<Scheduler> m_scheduler;
    Cancellable m_settingsObservation;
    size_t m_configCount = 0;

    std::optional<QUuid> m_selectedConfigID;
    QUuid m_listRefreshToken = QUuid::createUuid();
    KeyEntry m_openAIKey;
    QHash<QUuid, KeyEntry> m_keyInputs;
    QHash<QUuid, QString> m_tempInputs;
    QSet<QUuid> m_isTestingCloud;
    QHash<QUuid, SimpleStatus> m_connectionStatus;
    QList<StatusEntry> m_statusLog;
    // A key save waiting out its delay, per configuration: the text and the timer.
    struct PendingKey {
        QString text;
        Cancellable timer;
        bool waiting = true;
    };
    QHash<QUuid, std::shared_ptr<PendingKey>> m_keyPersistTasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
