/*
 * Turns the phase held in the variant into the texts of the progress display. detail() names the
 * step, headline() puts the overall percent before that same detail where the phase shows one, and
 * subtitle() visits the variant separately for a second sentence. Nothing is kept between calls,
 * so the texts depend only on the phase held and the arguments given.
 */
#include "appstore/PublishPhase.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Joins several lambdas into one visitor by inheriting the call operator of each, so std::visit
// picks the lambda by the type held. A case added to the variant does not compile until both
// detail() and subtitle() handle it.
template <class... Ts> struct PublishPhaseCases : Ts... {
    using Ts::operator()...;
};
template <class... Ts> PublishPhaseCases(Ts...) -> PublishPhaseCases<Ts...>;

// Looks a text up under the context "PublishPhase". The source text and the comment together form
// the lookup key, so editing either one here loses its existing translations; without a
// translation the source text itself comes back.
QString publishText(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("PublishPhase", text, comment);
}

} // namespace

QString PublishPhase::detail() const
{
    return std::visit(
        PublishPhaseCases {
            [](const Metadata &p) {
                return publishText(
                    "Publishing metadata (%1)", "Publish loading headline. %1 is a locale code, e.g. en-GB")
                    .arg(p.locale);
            },
            [](const Rendering &p) {
                // Each arg() fills the lowest marker still left, so the calls must follow the
                // numbering: 3, 24 and "en-GB" give "Rendering 3 of 24 (en-GB)". A translation may
                // move the markers about but must keep their numbers.
                return publishText("Rendering %1 of %2 (%3)",
                    "Publish loading headline. Current of total screenshots rendered; %3 is a locale code, e.g. en-GB")
                    .arg(p.current)
                    .arg(p.total)
                    .arg(p.locale);
            },
            [](const Clearing &p) {
                return publishText("Removing old screenshots (%1)",
                    "Publish loading headline while existing App Store screenshots are deleted before the new "
                    "upload. Keep wording plain and explicit. %1 is a locale code")
                    .arg(p.locale);
            },
            [](const Uploading &p) {
                return publishText("Uploading %1 of %2 (%3)",
                    "Publish loading headline. Current of total screenshots uploaded; %3 is a locale code, e.g. en-GB")
                    .arg(p.current)
                    .arg(p.total)
                    .arg(p.locale);
            },
            [](const Processing &p) {
                return publishText("Waiting for App Store Connect (%1)",
                    "Publish loading headline while Apple processes transferred images. %1 is a locale code")
                    .arg(p.locale);
            },
            [](const Verifying &p) { return publishText("Verifying screenshots (%1)").arg(p.locale); },
            [](const Preparing &) {
                return publishText("Preparing\u2026", "Publish loading headline before the first locale starts");
            },
        },
        value);
}

QString PublishPhase::headline(int percent, bool hidesPercent) const
{
    // A phase not listed here gets the percent prefix, so a new case that should show its detail
    // alone has to be added.
    const bool detailOnly = std::holds_alternative<Clearing>(value) || std::holds_alternative<Processing>(value)
        || std::holds_alternative<Verifying>(value);
    if (detailOnly || hidesPercent)
        return detail();
    // The upper bound keeps the headline from claiming completion while a phase is still shown:
    // 100 reads "99% Complete: ", and -5 reads "0% Complete: ". The detail goes in last, so
    // nothing inside it is taken for a marker.
    return publishText("%1% Complete: %2",
        "Publish loading headline. %1 is the overall completion percentage; %2 is the phase description, e.g. "
        "'Rendering 3 of 24 (English)'")
        .arg(std::clamp(percent, 0, 99))
        .arg(detail());
}

QString PublishPhase::subtitle() const
{
    return std::visit(
        PublishPhaseCases {
            [](const Metadata &) {
                return publishText("Delivering fresh copy to your listing.",
                    "Playful publish status subtitle. 'Copy' means the listing's marketing text. Adapt for warmth, "
                    "not literally");
            },
            [](const Rendering &) {
                return publishText("Screenshots are cooking.",
                    "Playful publish status subtitle, bakery metaphor. Adapt for warmth, not literally");
            },
            [](const Clearing &) {
                return publishText("Clearing the stale set from your listing.",
                    "Publish status subtitle while old screenshots are removed. 'Stale' is a light bakery pun; keep "
                    "the meaning explicit that existing screenshots are being deleted");
            },
            [](const Uploading &) {
                return publishText("Delivering a fresh batch to App Store Connect.",
                    "Playful publish status subtitle, bakery metaphor. Adapt for warmth, not literally");
            },
            [](const Processing &p) {
                // The total is 0 until a count is known, and "0 of 0" would say nothing; with 3
                // ready of 10 the text starts "3 of 10 images ready."
                if (p.total >= 1)
                    return publishText("%1 of %2 images ready. Waiting for App Store Connect to finish processing.")
                        .arg(p.ready)
                        .arg(p.total);
                return publishText("Your images are uploaded. Waiting for Apple to finish processing.");
            },
            [](const Verifying &) { return publishText("Checking the images and their order in App Store Connect."); },
            [](const Preparing &) {
                return publishText("Preheating. Your batch is up next.",
                    "Playful publish status subtitle, bakery metaphor. Adapt for warmth, not literally");
            },
        },
        value);
}
