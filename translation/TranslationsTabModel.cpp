/*
 * Backs a settings tab for translation engines: it lists the on-device entry and the cloud
 * configurations, edits the selected one, keeps its API key in the keychain and tests its
 * connection. Settings and keys live in the objects passed to the constructor; this class holds
 * the selection, the text of fields being typed, the key saves still waiting and the log. Edits go
 * to the settings at once, while key text first waits out a delay. An observer on the settings
 * repairs the selection when the number of configurations changes. Changes reach the view through
 * changed().
 */
#include "translation/TranslationsTabModel.h"

#include "canvas/translation/TranslationEngine.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "platform/gui/Keychain.h"
#include "translation/AppTranslationSettings.h"
#include "translation/CloudEndpoints.h"
#include "translation/CloudTranslationProvider.h"
#include "translation/TranslationProviderError.h"

#include <QLocale>
#include <chrono>

namespace {

QString trimmed(const QString &text)
{
    return text.trimmed();
}

// The word for the log's "via ..." part. It is left untranslated, and an unset style falls out of
// the switch to "unknown".
QString styleWord(CloudTranslationDiagnostics::Style style)
{
    switch (style) {
    case CloudTranslationDiagnostics::Style::responses:
        return QStringLiteral("responses");
    case CloudTranslationDiagnostics::Style::chat:
        return QStringLiteral("chat");
    case CloudTranslationDiagnostics::Style::messages:
        return QStringLiteral("messages");
    case CloudTranslationDiagnostics::Style::unset:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

QString TranslationsTabModel::word(SimpleStatus status)
{
    switch (status) {
    case SimpleStatus::waiting:
        return tr("Waiting");
    case SimpleStatus::testing:
        return tr("Testing…");
    case SimpleStatus::success:
        return tr("Success");
    case SimpleStatus::failure:
        return tr("Failure");
    }
    return {};
}

// Builds a configuration without storing it. Each call draws a new id, so adding the same preset
// twice gives two separate entries. Gemini and Anthropic get an address but no model here, and
// Custom gets neither, so those fields keep the defaults of CloudModelConfig.
CloudModelConfig TranslationsTabModel::presetConfig(Preset preset)
{
    using Hosts = CloudEndpoints::ProviderHosts;
    CloudModelConfig config;
    config.id = QUuid::createUuid();
    switch (preset) {
    case Preset::openAI:
        config.name = QStringLiteral("OpenAI");
        config.preset = CloudModelPreset::openAI;
        config.baseURL = QStringLiteral("https://") + Hosts::openAI;
        config.model = CloudEndpoints::DefaultModels::openAI;
        break;
    case Preset::openRouter:
        config.name = QStringLiteral("OpenRouter");
        config.preset = CloudModelPreset::openRouter;
        config.baseURL = QStringLiteral("https://") + Hosts::openRouter + QStringLiteral("/api/v1");
        config.model = CloudEndpoints::DefaultModels::openRouter;
        break;
    case Preset::gemini:
        config.name = QStringLiteral("Gemini");
        config.preset = CloudModelPreset::geminiCompat;
        config.baseURL = QStringLiteral("https://") + Hosts::gemini;
        break;
    case Preset::anthropic:
        config.name = QStringLiteral("Anthropic");
        config.preset = CloudModelPreset::anthropicCompat;
        config.baseURL = QStringLiteral("https://") + Hosts::anthropic;
        break;
    case Preset::custom:
        config.name = QStringLiteral("Custom");
        config.preset = CloudModelPreset::custom;
        break;
    }
    return config;
}

// Settings, keychain and session are held by reference and must outlive the model; the destructor
// may still write a key through them. The scheduler is shared.
TranslationsTabModel::TranslationsTabModel(AppTranslationSettings &settings, Keychain &keychain,
    CloudTranslationSession &session, std::shared_ptr<Scheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_keychain(keychain)
    , m_session(session)
    , m_scheduler(std::move(scheduler))
{
    // Taken before observing starts, so the first notification compares against the real count and
    // not against a default.
    m_configCount = m_settings.cloudConfigs().size();
    m_settingsObservation
        = m_settings.registrar().observe({}, [this](ObservationKey, ObservationRegistrar::Phase phase) {
              if (phase != ObservationRegistrar::Phase::DidSet)
                  return;
              const size_t count = m_settings.cloudConfigs().size();
              // Repair runs only when the number of entries changed. It reloads the key field, so
              // running it for each edit, such as a rename, would wipe a key the user is typing.
              if (count != m_configCount) {
                  m_configCount = count;
                  repairSelection();
              }
              emit changed();
          });
}

TranslationsTabModel::~TranslationsTabModel()
{
    *m_alive = false;
    // Writes a key still waiting for its delay; otherwise closing right after typing would lose
    // it.
    disappear();
}

QString TranslationsTabModel::storedEngine() const
{
    return m_settings.defaults().stringValue(AppTranslationSettings::defaultEngineKey);
}

// Picks a selection only when there is none, so showing the tab again keeps the user's choice.
// With a cloud engine stored, the default configuration comes first, then the first in the list,
// then the on-device entry. With no engine stored, or another one, the on-device entry is
// selected. The key field is reloaded each time.
void TranslationsTabModel::appear()
{
    if (!m_selectedConfigID) {
        const QString engine = storedEngine();
        const bool containsEngine = m_settings.defaults().contains(AppTranslationSettings::defaultEngineKey);
        if (containsEngine && (engine == QLatin1String("openAI") || engine == QLatin1String("manual"))) {
            if (const auto id = m_settings.defaultCloudConfigID())
                m_selectedConfigID = *id;
            else if (!m_settings.cloudConfigs().empty())
                m_selectedConfigID = m_settings.cloudConfigs().front().id;
            else
                m_selectedConfigID = onDeviceID;
        } else {
            m_selectedConfigID = onDeviceID;
        }
    }
    if (const auto config = selectedCloudConfig())
        loadKeyState(*config);
    emit changed();
}

// Flushes the key saves. The map is emptied first, so a second call, as from the destructor after
// the tab was closed, finds nothing left to write.
void TranslationsTabModel::disappear()
{
    // Cancelling a pending save writes its text at once.
    const auto pending = std::exchange(m_keyPersistTasks, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        // Tasks whose timer has fired stay in the map with waiting false; skipping them avoids
        // writing an old key again.
        if ((*it)->waiting) {
            (*it)->waiting = false;
            (*it)->timer.cancel();
            persistKey((*it)->text, it.key());
        }
    }
}

void TranslationsTabModel::select(const QUuid &id)
{
    // Selecting the current entry again must do nothing, since loadKeyState() would replace a key
    // being typed.
    if (m_selectedConfigID == id)
        return;
    m_selectedConfigID = id;
    if (const auto config = selectedCloudConfig())
        loadKeyState(*config);
    emit changed();
}

// Null for no selection, for the on-device entry and for an id the settings no longer hold. The
// result is a copy, so changing it has no effect until it goes through update().
std::optional<CloudModelConfig> TranslationsTabModel::selectedCloudConfig() const
{
    if (!m_selectedConfigID || *m_selectedConfigID == onDeviceID)
        return std::nullopt;
    return cloudConfig(*m_selectedConfigID);
}

std::optional<CloudModelConfig> TranslationsTabModel::cloudConfig(const QUuid &id) const
{
    for (const auto &config : m_settings.cloudConfigs()) {
        if (config.id == id)
            return config;
    }
    return std::nullopt;
}

// Needs both the cloud engine and a matching id: a default id left in the settings does not count
// while another engine is the default.
bool TranslationsTabModel::isDefaultCloudConfig(const QUuid &id) const
{
    return m_settings.defaults().contains(AppTranslationSettings::defaultEngineKey)
        && storedEngine() == QLatin1String("openAI") && m_settings.defaultCloudConfigID() == id;
}

// Any cloud configuration, whatever its provider, is stored as the openAI engine; the id tells
// which one is meant. Switching the default off stores the fallback engine and clears the id, so
// the two values have to be written together.
void TranslationsTabModel::setCloudConfigDefault(const QUuid &id, bool isDefault)
{
    if (isDefault) {
        m_settings.setDefaultEngine(TranslationEngine::openAI);
        m_settings.setDefaultCloudConfigID(id);
    } else {
        m_settings.setDefaultEngine(m_settings.fallbackEngine());
        m_settings.setDefaultCloudConfigID(std::nullopt);
    }
    renewList();
}

bool TranslationsTabModel::hasOnDeviceTranslator() const
{
    return m_settings.hasOnDeviceTranslator();
}

bool TranslationsTabModel::onDeviceIsDefault() const
{
    if (!m_settings.hasOnDeviceTranslator())
        return false;
    // A missing key means the user never chose an engine, and the on-device translator then counts
    // as the default. The check is made apart from the text, which alone would not show that
    // nothing was stored.
    if (!m_settings.defaults().contains(AppTranslationSettings::defaultEngineKey))
        return true;
    const QString engine = storedEngine();
    return engine != QLatin1String("openAI") && engine != QLatin1String("manual");
}

void TranslationsTabModel::setOnDeviceIsDefault(bool isDefault)
{
    // Turning the switch off does nothing: another entry takes over only by being chosen.
    if (!isDefault || !m_settings.hasOnDeviceTranslator())
        return;
    m_settings.setDefaultEngine(TranslationEngine::apple);
    m_settings.setDefaultCloudConfigID(std::nullopt);
    renewList();
}

// The new token differs from the last one, so a change of defaults or keys can be told from a
// plain changed().
void TranslationsTabModel::renewList()
{
    m_listRefreshToken = QUuid::createUuid();
    emit changed();
}

// The on-device row comes first, even when it is unavailable, and is marked as having a key so
// that rowTitle() adds no warning to it. Each cloud row costs one keychain read.
QList<TranslationsTabModel::ConfigRow> TranslationsTabModel::configRows() const
{
    const QString onDevice = hasOnDeviceTranslator() ? tr("On-device") : tr("On-device (not available)");
    QList<ConfigRow> rows { { onDeviceID, onDevice, true, true } };
    for (const auto &config : m_settings.cloudConfigs()) {
        // Only the shown name is shortened: "Gemini (Compat)" loses its last 9 characters and
        // reads "Gemini", while the stored name stays.
        QString name = config.name;
        if (name.endsWith(QLatin1String(" (Compat)")))
            name.chop(9);
        rows.push_back({ config.id, name, false, hasStoredKey(config.id) });
    }
    return rows;
}

QString TranslationsTabModel::rowTitle(const ConfigRow &row)
{
    QString title = row.name.isEmpty() ? tr("Model") : row.name;
    if (!row.isApple && !row.hasKey)
        title += tr(" (missing API key)");
    return title;
}

bool TranslationsTabModel::isDefault(const ConfigRow &row) const
{
    return row.isApple ? onDeviceIsDefault() : isDefaultCloudConfig(row.id);
}

// Does for a list row what the two switches do when turned on. An on-device row without a
// translator changes nothing.
void TranslationsTabModel::makeDefault(const ConfigRow &row)
{
    if (row.isApple) {
        if (!m_settings.hasOnDeviceTranslator())
            return;
        m_settings.setDefaultEngine(TranslationEngine::apple);
        m_settings.setDefaultCloudConfigID(std::nullopt);
    } else {
        m_settings.setDefaultEngine(TranslationEngine::openAI);
        m_settings.setDefaultCloudConfigID(row.id);
    }
    renewList();
}

// Removes the key, the typed text and the configuration, in that order. An unknown id returns
// before the keychain is touched.
void TranslationsTabModel::removeConfig(const QUuid &id)
{
    const auto &configs = m_settings.cloudConfigs();
    if (std::none_of(configs.begin(), configs.end(), [&id](const auto &config) { return config.id == id; }))
        return;
    try {
        m_keychain.remove(AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(id));
    } catch (const KeychainError &) {
        // The configuration goes all the same.
    }
    m_tempInputs.remove(id);
    m_keyInputs.remove(id);
    // Moves the selection to the first other entry while the removed one is still in the list.
    // With A, B and C, removing a selected A selects B and removing a selected C selects A;
    // removing the last one selects the on-device entry.
    if (m_selectedConfigID == id) {
        m_selectedConfigID.reset();
        for (const auto &config : m_settings.cloudConfigs()) {
            if (config.id != id) {
                m_selectedConfigID = config.id;
                break;
            }
        }
        if (!m_selectedConfigID)
            m_selectedConfigID = onDeviceID;
    }
    // The lower count makes the observer run repairSelection(), which finds the selection valid
    // and loads its key state; this method does not load it itself.
    m_settings.deleteCloudConfig(id);
    emit changed();
}

void TranslationsTabModel::addPresetConfig(Preset preset)
{
    const CloudModelConfig config = presetConfig(preset);
    // Selected first, so the repair that follows the new count keeps it.
    m_selectedConfigID = config.id;
    m_settings.addCloudConfig(config);
    loadKeyState(config);
    emit changed();
}

// Keeps a selection that still exists, and otherwise takes the first configuration, or the
// on-device entry when the list is empty. The key field is reloaded in either case, which drops
// unsaved text from the field.
void TranslationsTabModel::repairSelection()
{
    const auto &configs = m_settings.cloudConfigs();
    const bool known = m_selectedConfigID
        && (*m_selectedConfigID == onDeviceID
            || std::any_of(configs.begin(), configs.end(),
                [this](const auto &config) { return config.id == *m_selectedConfigID; }));
    if (!known)
        m_selectedConfigID = configs.empty() ? onDeviceID : configs.front().id;
    if (const auto config = selectedCloudConfig())
        loadKeyState(*config);
}

// Replaces the whole stored configuration. The setters below copy the one they are given and
// change one field, so callers must pass a current copy: an old one would bring back the old
// values of the other fields.
void TranslationsTabModel::update(CloudModelConfig config)
{
    m_settings.updateCloudConfig(config);
}

void TranslationsTabModel::setName(const CloudModelConfig &config, const QString &text)
{
    CloudModelConfig changed = config;
    changed.name = text;
    update(changed);
}

void TranslationsTabModel::setBaseURL(const CloudModelConfig &config, const QString &text)
{
    // The field shows why; the stored address stays the last one that was safe.
    if (CloudEndpoints::baseURLProblem(text))
        return;
    CloudModelConfig changed = config;
    changed.baseURL = text;
    update(changed);
}

void TranslationsTabModel::setModel(const CloudModelConfig &config, const QString &text)
{
    CloudModelConfig changed = config;
    changed.model = text;
    update(changed);
}

// A blank name is stored as no name at all, so a field holding only spaces does not become a
// header name.
void TranslationsTabModel::setAPIKeyHeaderName(const CloudModelConfig &config, const QString &text)
{
    CloudModelConfig changed = config;
    const QString name = trimmed(text);
    changed.apiKeyHeaderName = name.isEmpty() ? std::nullopt : std::optional(name);
    update(changed);
}

QString TranslationsTabModel::modelPrompt(CloudModelPreset preset)
{
    switch (preset) {
    case CloudModelPreset::openAI:
        return CloudEndpoints::DefaultModels::openAI;
    case CloudModelPreset::openRouter:
        return CloudEndpoints::DefaultModels::openRouter;
    default:
        return QStringLiteral("model name");
    }
}

// Text the user typed wins over the stored number, even when it is empty, so that the field does
// not reformat under the cursor. Without typed text the number is formatted: 0.25 fails at one
// digit, reads back equal at two and shows as "0.25".
QString TranslationsTabModel::temperatureText(const CloudModelConfig &config) const
{
    if (const auto it = m_tempInputs.constFind(config.id); it != m_tempInputs.cend())
        return *it;
    if (!config.temperature)
        return {};
    QString text = QString::number(*config.temperature, 'g', 17);
    // The shortest form that reads back the same, always with a fractional part.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(*config.temperature, 'g', precision);
        if (candidate.toDouble() == *config.temperature) {
            text = candidate;
            break;
        }
    }
    // A whole number gets its fraction here, so 1 shows as "1.0". A form with an exponent, such as
    // "1e-05", is left alone, because adding ".0" would spoil it.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Keeps number characters and the first point and drops the rest, signs and exponents included:
// "-.5" becomes "0.5" and "1.2.3" becomes "1.23".
QString TranslationsTabModel::sanitizeTemperatureInput(const QString &text)
{
    QString result;
    bool point = false;
    for (const QChar character : text) {
        if (character.isNumber()) {
            result += character;
        } else if (character == QLatin1Char('.') && !point) {
            point = true;
            result += character;
        }
    }
    if (result.startsWith(QLatin1Char('.')))
        result.prepend(QLatin1Char('0'));
    return result;
}

// The field keeps the sanitized text while the settings get the clamped number: typing "3" shows
// "3" and stores 2.0. An empty field clears the stored temperature.
void TranslationsTabModel::setTemperatureText(const QString &text, const CloudModelConfig &config)
{
    const QString sanitized = sanitizeTemperatureInput(text);
    m_tempInputs.insert(config.id, sanitized);
    CloudModelConfig changed = config;
    const QString value = trimmed(sanitized);
    if (value.isEmpty()) {
        changed.temperature.reset();
    } else {
        // Only ASCII decimals parse; other numeric characters leave the stored value.
        bool ok = false;
        const double parsed = QLocale::c().toDouble(value, &ok);
        if (ok)
            changed.temperature = std::clamp(parsed, 0.0, 2.0);
    }
    update(changed);
    // The local variable named changed hides the signal, hence the explicit this.
    emit this->changed();
}

// A keychain that cannot be read counts as holding no key, and so does an empty entry.
bool TranslationsTabModel::hasStoredKey(const QUuid &id) const
{
    try {
        const auto data
            = m_keychain.read(AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(id));
        return data && !data->isEmpty();
    } catch (const KeychainError &) {
        return false;
    }
}

// All configurations of the openAI preset share one entry; the others have one per id. The shared
// entry may describe another configuration, which is why select() loads the state anew.
TranslationsTabModel::KeyEntry TranslationsTabModel::keyEntry(const CloudModelConfig &config) const
{
    if (config.preset == CloudModelPreset::openAI)
        return m_openAIKey;
    return m_keyInputs.value(config.id);
}

void TranslationsTabModel::setKeyEntry(const CloudModelConfig &config, KeyEntry entry)
{
    if (config.preset == CloudModelPreset::openAI)
        m_openAIKey = std::move(entry);
    else
        m_keyInputs.insert(config.id, std::move(entry));
}

// Puts the mask in the field, never the key itself, and discards whatever was typed there.
void TranslationsTabModel::loadKeyState(const CloudModelConfig &config)
{
    setKeyEntry(config, hasStoredKey(config.id) ? KeyEntry { maskedPlaceholder, true } : KeyEntry {});
}

QString TranslationsTabModel::apiKeyText(const CloudModelConfig &config, bool storedKey) const
{
    const KeyEntry entry = keyEntry(config);
    return storedKey && entry.placeholder ? maskedPlaceholder : entry.text;
}

// The field shows the text at once; the keychain follows after the delay.
void TranslationsTabModel::setAPIKeyText(const QString &text, const CloudModelConfig &config)
{
    setKeyEntry(config, { text, false });
    schedulePersistKey(text, config.id);
    emit changed();
}

void TranslationsTabModel::keyFieldFocused(const CloudModelConfig &config)
{
    // The user starts from an empty field; the stored key stays as it is.
    if (keyEntry(config).placeholder) {
        setKeyEntry(config, {});
        emit changed();
    }
}

// Brings the mask back when a key is stored. A save still waiting is not lost by this, since its
// task holds its own copy of the text. With nothing stored, the typed text stays visible.
void TranslationsTabModel::keyFieldLeft(const CloudModelConfig &config)
{
    if (hasStoredKey(config.id)) {
        loadKeyState(config);
        emit changed();
    }
}

// Keeps at most one waiting save per configuration. Typing "ab" and then "abc" within the delay
// writes "ab" at the second call and "abc" when its timer fires.
void TranslationsTabModel::schedulePersistKey(const QString &text, const QUuid &id)
{
    // A save still waiting is written now; the newest waits out the delay.
    if (const auto pending = m_keyPersistTasks.value(id); pending && pending->waiting) {
        pending->waiting = false;
        pending->timer.cancel();
        persistKey(pending->text, id);
    }
    auto task = std::make_shared<PendingKey>();
    task->text = text;
    // The task owns the timer, so the callback refers to the task weakly and does not keep it
    // alive. Once a newer task has replaced this one in the map, the lock fails and the callback
    // writes nothing.
    std::weak_ptr<PendingKey> weak = task;
    task->timer = m_scheduler->schedule(
        std::chrono::duration_cast<Scheduler::Duration>(std::chrono::duration<double>(keyPersistDelaySeconds)),
        [this, weak, id, alive = std::weak_ptr<bool>(m_alive)] {
            const auto pending = weak.lock();
            if (!pending || alive.expired())
                return;
            pending->waiting = false;
            persistKey(pending->text, id);
        });
    m_keyPersistTasks.insert(id, task);
}

// Blank text deletes the stored key; other text is saved without its surrounding spaces.
void TranslationsTabModel::persistKey(const QString &text, const QUuid &id)
{
    const QString key = trimmed(text);
    try {
        if (key.isEmpty())
            m_keychain.remove(AppTranslationSettings::keychainService, AppTranslationSettings::apiKeyAccount(id));
        else
            m_settings.setAPIKey(key, id);
    } catch (const KeychainError &) {
        // The keychain keeps what it held; the typed text stays in the field.
    }
    renewList(); // a first key can make its model the default
}

// A running test hides the previous result; an id never tested reads as waiting.
TranslationsTabModel::SimpleStatus TranslationsTabModel::status(const QUuid &id) const
{
    if (m_isTestingCloud.contains(id))
        return SimpleStatus::testing;
    return m_connectionStatus.value(id, SimpleStatus::waiting);
}

// Makes sure a key is stored before testing, since a typed one may still be waiting for its delay.
// The configuration is taken by value because the coroutine may go on after the caller's copy is
// gone.
QCoro::Task<> TranslationsTabModel::testConnection(CloudModelConfig config)
{
    if (!hasStoredKey(config.id)) {
        const KeyEntry entry = keyEntry(config);
        const QString typed = trimmed(entry.text);
        // The mask is not a key: without this check its characters could be saved as one when the
        // stored key has disappeared since the field was loaded.
        if (typed.isEmpty() || entry.placeholder || typed == maskedPlaceholder) {
            m_connectionStatus.insert(config.id, SimpleStatus::waiting);
            appendStatus(config.name + tr(": Enter API key"));
            co_return;
        }
        try {
            m_settings.setAPIKey(typed, config.id);
        } catch (const KeychainError &) {
            m_connectionStatus.insert(config.id, SimpleStatus::failure);
            appendStatus(config.name + tr(" error: Failed to save key"));
            co_return;
        }
    }
    m_connectionStatus.insert(config.id, SimpleStatus::testing);
    co_await runConnectionTest(std::move(config));
}

// Translates "Hello" from English to Spanish through the provider and logs the outcome with its
// time.
QCoro::Task<> TranslationsTabModel::runConnectionTest(CloudModelConfig config)
{
    const std::weak_ptr<bool> alive = m_alive;
    const QString name = config.name;
    appendStatus(tr("Testing ") + name + QString::fromUtf8(" @ ") + config.baseURL + QString::fromUtf8(" model=")
        + (config.model.isEmpty() ? QString::fromUtf8("default") : config.model));
    m_isTestingCloud.insert(config.id);
    emit changed();
    const QString tempText = m_tempInputs.value(config.id).trimmed();
    // Read before the call, which is handed the settings: only a comparison with the earlier state
    // shows that the temperature was dropped on the way.
    const bool temperatureWasSet = !tempText.isEmpty() || config.temperature.has_value();
    const auto started = m_scheduler->now();
    const QUuid id = config.id;
    std::optional<QStringList> result;
    QString failure;
    // Every argument named: gcc 12 mishandles temporaries in an awaited call.
    QStringList inputs;
    inputs.append(QString::fromUtf8("Hello"));
    const std::optional<QString> source = QString::fromUtf8("en");
    const QString target = QString::fromUtf8("es");
    const TranslationOutputs::Labels labels;
    const std::optional<QString> instructions;
    const CancellationToken token;
    const CloudTranslationProvider::Call call { m_session, m_settings, token };
    try {
        result = co_await CloudTranslationProvider::translate(
            std::move(inputs), source, target, config, labels, instructions, call);
    } catch (const TranslationProviderError &error) {
        failure = error.errorDescription();
    } catch (const CloudNetworkError &error) {
        failure = error.errorDescription();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    // The model may have been destroyed during the await. Members, the session reference among
    // them, may be used only after this check.
    if (alive.expired())
        co_return;
    const auto &diagnostics = m_session.diagnostics();
    if (result) {
        const double elapsed = std::chrono::duration<double>(m_scheduler->now() - started).count();
        // Any answer marks the connection as successful; "hola" in the first string only chooses
        // the word. "¡Hola!" logs "Success", another reply "Completed".
        QString word = !result->isEmpty() && result->front().toLower().contains(QLatin1String("hola"))
            ? tr("Success")
            : tr("Completed");
        word += QString::fromUtf8(" — ") + QString::asprintf("%.2fs", elapsed) + QString::fromUtf8(" via ")
            + styleWord(diagnostics.lastStyle);
        for (const auto &stored : m_settings.cloudConfigs()) {
            if (stored.id != id)
                continue;
            if (temperatureWasSet && !stored.temperature) {
                // Empty typed text takes precedence in temperatureText(), so the field stops
                // showing a number that is no longer stored.
                m_tempInputs.insert(id, QString());
                word += tr(" (temperature unsupported — disabled)");
            }
            break;
        }
        m_connectionStatus.insert(id, SimpleStatus::success);
        appendStatus(name + QString::fromUtf8(": ") + word);
    } else {
        m_connectionStatus.insert(id, SimpleStatus::failure);
        appendStatus(name + tr(" error: ") + failure + QString::fromUtf8(" — ")
            + QString::asprintf("%.2fs", diagnostics.lastDuration.value_or(0)));
    }
    // Removed last: until then status() answers testing, even during the changed() sent by
    // appendStatus(). The emit below is the one that shows the result.
    m_isTestingCloud.remove(id);
    emit changed();
}

// The newest entry goes to the front, so going over the limit drops the oldest from the end.
void TranslationsTabModel::appendStatus(const QString &text)
{
    m_statusLog.prepend({ QUuid::createUuid(), QDateTime::currentDateTime(), text });
    while (m_statusLog.size() > statusLogLimit)
        m_statusLog.removeLast();
    emit changed();
}

void TranslationsTabModel::clearStatusLog()
{
    m_statusLog.clear();
    emit changed();
}

// Twelve-hour time with seconds: 15:05:09 gives "3:05:09 PM" in an English locale.
QString TranslationsTabModel::formatStatusTime(const QDateTime &date)
{
    return QLocale().toString(date.time(), QStringLiteral("h:mm:ss AP"));
}

// One line per entry in the log's own order, newest first; an empty log gives an empty string.
QString TranslationsTabModel::statusLogText() const
{
    QStringList lines;
    for (const auto &entry : m_statusLog)
        lines << formatStatusTime(entry.date) + QStringLiteral(" — ") + entry.text;
    return lines.join(QLatin1Char('\n'));
}
