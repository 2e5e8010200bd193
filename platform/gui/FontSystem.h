#pragma once

#include <QString>
#include <optional>
#include <vector>

// One face as the font system describes it: the facts the font catalogs read.
struct FontDescriptor {
    static constexpr quint32 italicTrait = 1u << 0;

    std::optional<QString> family;
    std::optional<QString> postScriptName;
    std::optional<QString> faceName;
    // Normalised: 0 is regular, negative lighter, positive bolder (about -1 to 1).
    std::optional<double> weight;
    quint32 symbolicTraits = 0;
};

// The installed fonts through fontconfig, and process-wide registration of font
// files through Qt's font database.
class FontSystem
{
public:
    enum class RegistrationError {
        Unreadable = 1,
        // Kept at the value the catalogs expect for a file this process already registered.
        AlreadyRegistered = 105,
    };

    // Registers a font file for this process only; nothing on success. Qt itself
    // would add a file twice, so registrations are remembered by canonical path.
    static std::optional<RegistrationError> registerFontFile(const QString &path);
    // How many files this process has registered: what a family resolves to may change
    // when it does.
    [[nodiscard]] static quint64 registrationCount();

    // The faces a font file holds; none when it is not a readable font file.
    static std::vector<FontDescriptor> descriptorsOfFile(const QString &path);

    // Every face available to this process: installed and registered ones.
    static std::vector<FontDescriptor> allAvailableDescriptors();

    // The family Qt falls back to for `text` in a font of the installed `family`: the first
    // in fontconfig's order for `family` that holds every character of `text`; none when
    // no installed family holds them all. Naming it beside `family` spares Qt its own
    // search, a fontconfig match per fallback family and per font size.
    static std::optional<QString> fallbackFamily(const QString &family, const QString &text);
    // Reads fontconfig's order for `family` on a pool thread, so that the first
    // fallbackFamily for it need not.
    static void prepareFallbackFamilies(const QString &family);

    // Fontconfig's weight scale (thin 0, regular 80, black 210) on the normalised scale.
    static double normalisedWeight(double fontconfigWeight);
};
