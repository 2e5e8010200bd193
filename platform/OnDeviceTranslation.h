#pragma once

#include "platform/CancellationToken.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The operating system's own translator, as the translation workers use it: which
// languages it knows, whether a pair is installed or can be downloaded, preparing a pair
// (the user approves a download) and translating a batch whose answers arrive one by one.
// Languages are family codes ("de", "zh-Hant"). Linux has no on-device translator:
// unsupported() reports every pair unsupported; tests use a fake of their own. Callbacks
// come on the calling thread's event loop (or at once) and exactly once.
class OnDeviceTranslation
{
public:
    enum class Status { installed, supported, unsupported };
    struct Language {
        QString languageCode;
        QString script;
    };
    struct Request {
        QString sourceText;
        QString clientIdentifier;
    };
    struct Response {
        QString clientIdentifier;
        QString targetText;
    };
    // How an operation ended: done, cancelled through its token, or failed with a message.
    struct Outcome {
        enum class Kind { done, cancelled, failed };
        Kind kind = Kind::done;
        QString message;
    };

    virtual ~OnDeviceTranslation() = default;

    // False where the system has no translator at all, so nothing should default to it.
    [[nodiscard]] virtual bool exists() const { return true; }

    virtual void supportedLanguages(std::function<void(std::vector<Language>)> done) = 0;
    virtual void status(const QString &source, const QString &target, std::function<void(Status)> done) = 0;
    // No source lets the translator detect it.
    virtual void prepare(const std::optional<QString> &source, const QString &target, const CancellationToken &token,
        std::function<void(Outcome)> done)
        = 0;
    virtual void translate(const std::optional<QString> &source, const QString &target, std::vector<Request> batch,
        const CancellationToken &token, std::function<void(Response)> response, std::function<void(Outcome)> done)
        = 0;

    // The Linux backend: no languages, every pair unsupported, nothing translated.
    [[nodiscard]] static std::shared_ptr<OnDeviceTranslation> unsupported();
};
