#include "platform/BoundedJson.h"

#include "platform/ThreadHandOff.h"

#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <vector>

namespace BoundedJson {

namespace {

using json = nlohmann::json;

// Builds the value as the parser reads it, each value put straight where it belongs. The
// parser's own builder with a callback looks through the whole container for a dropped
// member whenever an object or array ends, which costs the square of its members.
class BoundedBuilder : public nlohmann::json_sax<json>
{
public:
    explicit BoundedBuilder(int maxDepth)
        : m_maxDepth(std::size_t(std::max(maxDepth, 0)))
    {
    }

    json root;
    Result::Failure failure = Result::Failure::none;

    bool null() override { return put(nullptr); }
    bool boolean(bool value) override { return put(value); }
    bool number_integer(number_integer_t value) override { return put(value); }
    bool number_unsigned(number_unsigned_t value) override { return put(value); }
    bool number_float(number_float_t value, const string_t &) override { return put(value); }
    bool string(string_t &value) override { return put(std::move(value)); }
    bool binary(binary_t &value) override { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(json::value_t::object); }
    bool key(string_t &name) override
    {
        // A repeated name keeps its last value, as the parser's own builder does.
        m_member = &m_open.back()->get_ref<json::object_t &>()[std::move(name)];
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(json::value_t::array); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) override
    {
        if (failure == Result::Failure::none)
            failure = Result::Failure::notJson;
        return false;
    }

private:
    json *place(json &&value)
    {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        json &container = *m_open.back();
        if (container.is_array()) {
            auto &elements = container.get_ref<json::array_t &>();
            elements.push_back(std::move(value));
            return &elements.back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool counted()
    {
        if (++m_values <= valueLimit)
            return true;
        failure = Result::Failure::tooMany;
        return false;
    }
    bool put(json &&value)
    {
        if (!counted())
            return false;
        place(std::move(value));
        return true;
    }
    bool open(json::value_t type)
    {
        if (m_open.size() >= m_maxDepth) {
            failure = Result::Failure::tooDeep;
            return false;
        }
        if (!counted())
            return false;
        m_open.push_back(place(json(type)));
        return true;
    }
    bool close()
    {
        m_open.pop_back();
        return true;
    }

    std::size_t m_maxDepth;
    std::size_t m_values = 0;
    // The containers being filled, outermost first. The pointers stay valid: only the
    // innermost one grows, and none of what it already holds is open.
    std::vector<json *> m_open;
    json *m_member = nullptr;
};

} // namespace

Result parse(std::string_view text, int maxDepth)
{
    BoundedBuilder builder(maxDepth);
    const bool read = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
    if (builder.failure != Result::Failure::none)
        return { std::nullopt, builder.failure };
    if (!read)
        return { std::nullopt, Result::Failure::notJson };
    return { std::move(builder.root), Result::Failure::none };
}

QFuture<std::shared_ptr<Result>> parseOnWorker(std::string text, int maxDepth)
{
    auto promise = std::make_shared<QPromise<std::shared_ptr<Result>>>();
    QFuture<std::shared_ptr<Result>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(handedOver([promise, text = std::move(text), maxDepth] {
        promise->addResult(std::make_shared<Result>(parse(text, maxDepth)));
        promise->finish();
    }));
    return future;
}

} // namespace BoundedJson
