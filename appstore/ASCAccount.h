#pragma once

#include <QString>

// One App Store Connect API-key account. `id` is empty for the account whose keychain
// items carry the bare names, else the canonical text of a UUID.
struct ASCAccount {
    QString id;
    QString name;

    friend bool operator==(const ASCAccount &, const ASCAccount &) = default;
};
