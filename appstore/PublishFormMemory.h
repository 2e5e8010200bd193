#pragma once

#include <QSet>
#include <QString>
#include <memory>
#include <optional>

class UserDefaults;
class VXCanvasViewModel;

// The publish form's choices for one document, the upload mode and the languages, so that
// the form reopens as the user left it: kept while the document is open, and for a saved
// document in the user's defaults under its file, across launches. Main thread.
class PublishFormMemory
{
public:
    struct Choices {
        // The raw value of VXExporterASC::UploadMode ("both").
        QString uploadMode;
        QSet<QString> localeKeys;
        friend bool operator==(const Choices &, const Choices &) = default;
    };

    // `defaults` holds the choices of saved documents; it outlives the memory.
    explicit PublishFormMemory(UserDefaults &defaults);
    // The one of the application, over the standard defaults.
    [[nodiscard]] static PublishFormMemory &shared();

    [[nodiscard]] std::optional<Choices> recall(
        const std::shared_ptr<VXCanvasViewModel> &document, const std::optional<QString> &filePath) const;
    void remember(const std::shared_ptr<VXCanvasViewModel> &document, const std::optional<QString> &filePath,
        const Choices &choices);

private:
    [[nodiscard]] static QString key(const QString &filePath);

    UserDefaults &m_defaults;
    struct Open;
    std::shared_ptr<Open> m_open;
};
