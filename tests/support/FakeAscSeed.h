#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class FakeAppStoreConnect;

// What the fake App Store Connect holds when a person tries the application against it:
// an app with versions and localizations, an asset library whose catalog takes the
// screenshot sizes of the current display classes, and screenshots already placed. Read
// from a JSON seed or the built-in one; what the fake then received is written back as JSON.
namespace FakeAscSeed {

// The built-in seed: the form a seed file takes.
[[nodiscard]] nlohmann::json defaults();
// Fills the fake from `seed`; the first problem found, or nothing. Unknown keys are ignored.
[[nodiscard]] std::optional<QString> apply(const nlohmann::json &seed, FakeAppStoreConnect &fake);
// What the fake holds now: the apps, versions, localizations with their texts and their
// placements in group order, the catalog, the library images and the screenshot sets; read
// by a person, and by restore() when the fake starts again.
[[nodiscard]] nlohmann::json state(const FakeAppStoreConnect &fake);
// Fills a new fake with what state() wrote; the first problem found, or nothing. The scripted
// faults of a seed are not part of it.
[[nodiscard]] std::optional<QString> restore(const nlohmann::json &state, FakeAppStoreConnect &fake);

} // namespace FakeAscSeed
