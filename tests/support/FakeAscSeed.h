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
// The apps, versions, localizations with their texts, library images and placements in
// group order, and the screenshot sets the fake holds now.
[[nodiscard]] nlohmann::json state(const FakeAppStoreConnect &fake);

} // namespace FakeAscSeed
