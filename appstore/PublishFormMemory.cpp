/*
 * Remembers the publish form's choices in two places: a map keyed by the open document, and a JSON
 * text in the user's defaults keyed by a digest of the file path. remember() writes to whichever
 * of the two it has a key for, and recall() asks the map first and falls back to the defaults.
 */
#include "appstore/PublishFormMemory.h"

#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>
#include <map>
#include <nlohmann/json.hpp>

struct PublishFormMemory::Open {
    // Held weakly: a closed document's choices go with it.
    std::map<std::weak_ptr<VXCanvasViewModel>, Choices, std::owner_less<>> choices;
};

PublishFormMemory::PublishFormMemory(UserDefaults &defaults)
    : m_defaults(defaults)
    , m_open(std::make_shared<Open>())
{
}

PublishFormMemory &PublishFormMemory::shared()
{
    static PublishFormMemory memory(UserDefaults::standard());
    return memory;
}

QString PublishFormMemory::key(const QString &filePath)
{
    // A path's characters are not all a settings key's; its digest is.
    const QByteArray canonical = QFileInfo(filePath).absoluteFilePath().toUtf8();
    return QStringLiteral("asc.publishForm.")
        + QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex().left(32));
}

std::optional<PublishFormMemory::Choices> PublishFormMemory::recall(
    const std::shared_ptr<VXCanvasViewModel> &document, const std::optional<QString> &filePath) const
{
    // Entries are ordered by owner, not by pointer, so an expired one keeps its place in the map
    // and can be erased here.
    std::erase_if(m_open->choices, [](const auto &entry) { return entry.first.expired(); });
    if (const auto found = m_open->choices.find(document); document && found != m_open->choices.end())
        return found->second;
    if (!filePath || filePath->isEmpty())
        return std::nullopt;
    const QByteArray stored = m_defaults.stringValue(key(*filePath)).toUtf8();
    // With exceptions off, empty or malformed text gives a discarded value, which is_object()
    // below turns down.
    const auto json = nlohmann::json::parse(stored.constBegin(), stored.constEnd(), nullptr, false);
    // The contains() checks must come first: operator[] on a const object is undefined for a
    // missing key.
    if (!json.is_object() || !json.contains("mode") || !json["mode"].is_string() || !json.contains("languages")
        || !json["languages"].is_array())
        return std::nullopt;
    Choices choices { QString::fromStdString(json["mode"].get<std::string>()), {} };
    for (const auto &language : json["languages"]) {
        if (language.is_string())
            choices.localeKeys.insert(QString::fromStdString(language.get<std::string>()));
    }
    return choices;
}

void PublishFormMemory::remember(
    const std::shared_ptr<VXCanvasViewModel> &document, const std::optional<QString> &filePath, const Choices &choices)
{
    if (document)
        m_open->choices[document] = choices;
    if (!filePath || filePath->isEmpty())
        return;
    QStringList languages(choices.localeKeys.begin(), choices.localeKeys.end());
    // A QSet has no fixed order; sorting makes equal choices give the same stored text.
    languages.sort();
    nlohmann::json json { { "mode", choices.uploadMode.toStdString() }, { "languages", nlohmann::json::array() } };
    for (const QString &language : languages)
        json["languages"].push_back(language.toStdString());
    m_defaults.setValue(key(*filePath), QString::fromStdString(json.dump()));
}
