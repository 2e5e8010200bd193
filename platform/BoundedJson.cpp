#include "platform/BoundedJson.h"

namespace BoundedJson {

Result parse(std::string_view text, int maxDepth)
{
    using json = nlohmann::json;
    bool tooDeep = false;
    // The callback's depth counts the containers around the one that starts.
    const json::parser_callback_t bounded = [&tooDeep, maxDepth](int depth, json::parse_event_t event, json &) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start)
            && depth >= maxDepth)
            tooDeep = true;
        // Once too deep, every value is dropped: the rest is only read to its end.
        return !tooDeep;
    };
    json value = json::parse(text.begin(), text.end(), bounded, false);
    if (tooDeep)
        return { std::nullopt, Result::Failure::tooDeep };
    if (value.is_discarded())
        return { std::nullopt, Result::Failure::notJson };
    return { std::move(value), Result::Failure::none };
}

} // namespace BoundedJson
