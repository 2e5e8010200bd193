#pragma once

#include <QString>
#include <variant>

// The phase of a publish run that the progress overlay describes.
struct PublishPhase {
    struct Metadata {
        QString locale;
        friend bool operator==(const Metadata &, const Metadata &) = default;
    };
    struct Rendering {
        QString locale;
        int current = 0;
        int total = 0;
        friend bool operator==(const Rendering &, const Rendering &) = default;
    };
    struct Clearing {
        QString locale;
        friend bool operator==(const Clearing &, const Clearing &) = default;
    };
    struct Uploading {
        QString locale;
        int current = 0;
        int total = 0;
        friend bool operator==(const Uploading &, const Uploading &) = default;
    };
    struct Processing {
        QString locale;
        int ready = 0;
        int total = 0;
        friend bool operator==(const Processing &, const Processing &) = default;
    };
    struct Verifying {
        QString locale;
        friend bool operator==(const Verifying &, const Verifying &) = default;
    };
    // Before the first locale starts; also the idle value.
    struct Preparing {
        friend bool operator==(const Preparing &, const Preparing &) = default;
    };
    using Value = std::variant<Metadata, Rendering, Clearing, Uploading, Processing, Verifying, Preparing>;

    Value value = Preparing {};

    PublishPhase() = default;
    template <typename Case>
    PublishPhase(Case phase)
        : value(std::move(phase))
    {
    }

    [[nodiscard]] QString detail() const;
    // "42% Complete: " before the detail, the percent clamped to 0…99; the detail alone
    // while clearing, processing or verifying, or when the percent is hidden.
    [[nodiscard]] QString headline(int percent, bool hidesPercent) const;
    [[nodiscard]] QString subtitle() const;

    friend bool operator==(const PublishPhase &, const PublishPhase &) = default;
};
