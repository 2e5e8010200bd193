#include "platform/TextOrder.h"

#include <QCollator>
#include <optional>

namespace {

enum class CollationKind { standard, caseInsensitive };

struct KeptCollator {
    QLocale locale;
    QCollator collator;
};

QCollator collatorFor(CollationKind kind, const QLocale &locale)
{
    QCollator collator { locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(kind == CollationKind::standard);
    return collator;
}

// Made once per thread and order, and again only when the locale asked for changes (the
// user's default locale may be set anew while the program runs).
const QCollator &keptCollator(CollationKind kind, const QLocale &locale)
{
    thread_local std::optional<KeptCollator> kept[2];
    std::optional<KeptCollator> &slot = kept[kind == CollationKind::standard ? 0 : 1];
    if (!slot || slot->locale != locale)
        slot.emplace(KeptCollator { locale, collatorFor(kind, locale) });
    return slot->collator;
}

} // namespace

namespace TextOrder {

int localizedStandardCompare(QStringView a, QStringView b)
{
    return localizedStandardCompare(a, b, QLocale());
}

int localizedStandardCompare(QStringView a, QStringView b, const QLocale &locale)
{
    return keptCollator(CollationKind::standard, locale).compare(a, b);
}

int localizedCaseInsensitiveCompare(QStringView a, QStringView b)
{
    return keptCollator(CollationKind::caseInsensitive, QLocale()).compare(a, b);
}

} // namespace TextOrder
