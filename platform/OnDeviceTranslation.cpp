/*
 * Answers each translation request at once, inside the call, with a fixed negative result, so
 * callers need no separate path for a system without a translator.
 */
#include "platform/OnDeviceTranslation.h"

namespace {

class UnsupportedOnDeviceTranslation final : public OnDeviceTranslation
{
public:
    bool exists() const override { return false; }
    // An empty list, not an error: `done` still runs.
    void supportedLanguages(std::function<void(std::vector<Language>)> done) override { done({}); }
    void status(const QString &, const QString &, std::function<void(Status)> done) override
    {
        done(Status::unsupported);
    }
    void prepare(const std::optional<QString> &, const QString &, const CancellationToken &,
        std::function<void(Outcome)> done) override
    {
        // The token is not consulted, so even a cancelled one yields failed.
        done({ Outcome::Kind::failed, QStringLiteral("On-device translation is not available on this system.") });
    }
    void translate(const std::optional<QString> &, const QString &, std::vector<Request>, const CancellationToken &,
        std::function<void(Response)>, std::function<void(Outcome)> done) override
    {
        // `done` alone is called; no response precedes it.
        done({ Outcome::Kind::failed, QStringLiteral("On-device translation is not available on this system.") });
    }
};

} // namespace

std::shared_ptr<OnDeviceTranslation> OnDeviceTranslation::unsupported()
{
    // Made on the first call and shared by all callers, which works because the class has no
    // state.
    static const auto backend = std::make_shared<UnsupportedOnDeviceTranslation>();
    return backend;
}
