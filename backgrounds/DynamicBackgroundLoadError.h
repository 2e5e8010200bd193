#pragma once

#include <QString>

// Why a generated-background design could not be read.
struct DynamicBackgroundLoadError {
    enum class Kind { notWellFormed, forbidden, notSVG };

    Kind kind = Kind::notSVG;
    // The parser's message for notWellFormed; what was refused for forbidden.
    QString detail {};

    static DynamicBackgroundLoadError notWellFormed(QString message) { return { Kind::notWellFormed, message }; }
    static DynamicBackgroundLoadError forbidden(QString what) { return { Kind::forbidden, what }; }
    static DynamicBackgroundLoadError notSVG() { return { Kind::notSVG, {} }; }

    [[nodiscard]] QString description() const;
    friend bool operator==(const DynamicBackgroundLoadError &, const DynamicBackgroundLoadError &) = default;
};
