/*
 * Records which keys of which registrars a function reads, and calls back when one of them
 * changes. While a scope is open, access() writes into the thread's AccessList; once the function
 * returns, track() adds an observer to every state in that list that is still alive. willSet() and
 * didSet() then call those observers on the thread that makes the change. ObservationTracking
 * reports one change and stops, while ObservationEachTracking goes on until its token ends. Tokens
 * and access lists refer to a state weakly, so neither extends its life.
 */
#include "platform/Observation.h"

#include "platform/ObservationEachTracking.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

// Held through a shared_ptr so that tokens and access lists can find out whether it still exists
// once its registrar has gone.
struct ObservationRegistrar::State {
    // Marked on cancelling, so an announcement under way passes it by: its owner may be gone.
    struct Callee {
        explicit Callee(Handler handler)
            : handler(std::move(handler))
        {
        }
        Handler handler;
        std::atomic<bool> cancelled = false;
    };
    struct Observer {
        unsigned long long id;
        std::vector<ObservationKey> keys; // empty: every key
        std::shared_ptr<Callee> callee;
        bool wants(ObservationKey key) const
        {
            return keys.empty() || std::find(keys.begin(), keys.end(), key) != keys.end();
        }
    };
    // The registrar that owns this state: it outlives every announcement it makes.
    const ObservationRegistrar *owner = nullptr;
    // Guards nextId and observers. It is not recursive, so no handler may be called while it is
    // held.
    std::mutex mutex;
    unsigned long long nextId = 0;
    std::vector<Observer> observers;

    void announce(ObservationKey key, Phase phase)
    {
        // The copied pointers keep a handler alive while it runs, even when it cancels its own
        // entry. An observer added by a handler is first told of the next announcement.
        std::vector<std::shared_ptr<Callee>> targets;
        {
            std::lock_guard lock(mutex);
            if (observers.empty())
                return;
            for (const auto &o : observers)
                if (o.wants(key))
                    targets.push_back(o.callee);
        }
        // Outside the lock: handlers may cancel or add observers.
        for (const auto &target : targets)
            if (!target->cancelled)
                target->handler(key, phase);
    }
};

namespace {

struct AccessRecord {
    // Weak, so that reading an object does not prolong its life. Even expired, it keeps the block
    // from make_shared allocated, so no new state can take the address that serves as the index
    // key.
    std::weak_ptr<ObservationRegistrar::State> state;
    const ObservationRegistrar::State *raw;
    std::vector<ObservationKey> keys;
};
// The objects read in one scope, with an index so that a scope over thousands of objects
// records each read in constant time.
struct AccessList {
    std::vector<AccessRecord> records;
    std::unordered_map<const ObservationRegistrar::State *, size_t> index;
    // The object read last: a reader mostly reads several fields of one object in a row.
    const ObservationRegistrar::State *last = nullptr;
    size_t lastAt = 0;

    // Reading A "name", A "models", B "name", A "name" leaves two records, A { name, models } and
    // B { name }: the last read finds A at position 0 through the index and its key already known.
    void record(const std::shared_ptr<ObservationRegistrar::State> &state, ObservationKey key)
    {
        if (state.get() != last) {
            // The size is the position a new record is about to take, so the push_back below must
            // follow before anything else grows the list. For a known state the old position
            // stays.
            const auto [at, inserted] = index.try_emplace(state.get(), records.size());
            last = state.get();
            lastAt = at->second;
            if (inserted) {
                records.push_back({ state, state.get(), { key } });
                return;
            }
        }
        auto &keys = records[lastAt].keys;
        // Keys are the same few literals: their addresses match before their texts are compared.
        const bool known = std::any_of(keys.begin(), keys.end(),
            [key](ObservationKey k) { return (k.data() == key.data() && k.size() == key.size()) || k == key; });
        if (!known)
            keys.push_back(key);
    }
};

// Null means nothing is recorded. Each thread has its own, so reads that a tracked function hands
// to another thread are not seen.
thread_local AccessList *t_scope = nullptr;

Cancellable addObserver(const std::shared_ptr<ObservationRegistrar::State> &state, std::vector<ObservationKey> keys,
    ObservationRegistrar::Handler handler)
{
    unsigned long long id;
    {
        std::lock_guard lock(state->mutex);
        // Ids start at 1 and are not reused, so an old token cannot remove a later observer.
        id = ++state->nextId;
        state->observers.push_back(
            { id, std::move(keys), std::make_shared<ObservationRegistrar::State::Callee>(std::move(handler)) });
    }
    std::weak_ptr<ObservationRegistrar::State> weak = state;
    return Cancellable([weak, id] {
        if (auto s = weak.lock()) {
            std::lock_guard lock(s->mutex);
            auto &observers = s->observers;
            const auto found
                = std::find_if(observers.begin(), observers.end(), [id](const auto &o) { return o.id == id; });
            if (found != observers.end()) {
                found->callee->cancelled = true;
                observers.erase(found);
            }
        }
    });
}

} // namespace

ObservationRegistrar::ObservationRegistrar()
    : m_state(std::make_shared<State>())
{
    // The address stays right because a registrar is neither copied nor moved.
    m_state->owner = this;
}
ObservationRegistrar::~ObservationRegistrar() = default;

void ObservationRegistrar::access(ObservationKey key) const
{
    if (!t_scope)
        return;
    t_scope->record(m_state, key);
}

void ObservationRegistrar::willSet(ObservationKey key)
{
    m_state->announce(key, Phase::WillSet);
}

void ObservationRegistrar::didSet(ObservationKey key)
{
    m_state->announce(key, Phase::DidSet);
}

Cancellable ObservationRegistrar::observe(std::vector<ObservationKey> keys, Handler handler)
{
    return addObserver(m_state, std::move(keys), std::move(handler));
}

namespace {

// Puts the enclosing scope back even when the reader throws, so no later read is recorded
// into a list that is gone.
struct ScopeSwap {
    explicit ScopeSwap(AccessList *scope)
        : outer(std::exchange(t_scope, scope))
    {
    }
    ~ScopeSwap() { t_scope = outer; }
    ScopeSwap(const ScopeSwap &) = delete;
    ScopeSwap &operator=(const ScopeSwap &) = delete;
    AccessList *const outer;
};

// Runs `apply` in a tracking scope of its own; its reads also count for an enclosing scope.
AccessList readsOf(const std::function<void()> &apply)
{
    AccessList accessed;
    AccessList *outer = nullptr;
    {
        const ScopeSwap swap(&accessed);
        outer = swap.outer;
        apply();
    }
    // Merged only after `apply` has returned: if it throws, the enclosing scope learns none of its
    // reads. Inside untracked() there is no outer list, so a nested track() passes nothing
    // outwards.
    if (outer) {
        for (const auto &record : accessed.records) {
            auto state = record.state.lock();
            if (!state)
                continue;
            for (auto key : record.keys)
                outer->record(state, key);
        }
    }
    return accessed;
}

} // namespace

Cancellable ObservationEachTracking::track(const std::function<void()> &apply,
    std::function<void(ObservationKey key)> onChange, ObservationRegistrar::Phase phase)
{
    return track(
        apply, [onChange = std::move(onChange)](ObservationKey key, const ObservationRegistrar &) { onChange(key); },
        phase);
}

Cancellable ObservationEachTracking::track(const std::function<void()> &apply,
    std::function<void(ObservationKey key, const ObservationRegistrar &object)> onChange,
    ObservationRegistrar::Phase phase)
{
    // Observers are added after `apply` has finished, so changes it makes itself are not reported.
    const AccessList accessed = readsOf(apply);
    auto tokens = std::make_shared<std::vector<Cancellable>>();
    auto callback
        = std::make_shared<std::function<void(ObservationKey, const ObservationRegistrar &)>>(std::move(onChange));
    for (const auto &record : accessed.records) {
        auto state = record.state.lock();
        if (!state)
            continue;
        // A raw pointer, since a handler that owned the state storing it would form a cycle and
        // neither would be freed.
        const ObservationRegistrar::State *raw = state.get();
        tokens->push_back(
            addObserver(state, record.keys, [phase, callback, raw](ObservationKey key, ObservationRegistrar::Phase p) {
                // Observers hear both phases, so one withMutation() reaches this handler twice and
                // `onChange` once.
                if (p == phase)
                    (*callback)(key, *raw->owner);
            }));
    }
    return Cancellable([tokens] { tokens->clear(); });
}

Cancellable ObservationTracking::track(
    const std::function<void()> &apply, std::function<void()> onChange, ObservationRegistrar::Phase phase)
{
    std::vector<const ObservationRegistrar *> read;
    return track(apply, std::move(onChange), phase, read);
}

Cancellable ObservationTracking::track(const std::function<void()> &apply, std::function<void()> onChange,
    ObservationRegistrar::Phase phase, std::vector<const ObservationRegistrar *> &read)
{
    const AccessList accessed = readsOf(apply);
    // Cleared only now, so the caller's list is unchanged when `apply` throws.
    read.clear();
    read.reserve(accessed.records.size());

    auto tokens = std::make_shared<std::vector<Cancellable>>();
    auto fired = std::make_shared<std::atomic<bool>>(false);
    auto callback = std::make_shared<std::function<void()>>(std::move(onChange));
    for (const auto &record : accessed.records) {
        auto state = record.state.lock();
        if (!state)
            continue;
        read.push_back(state->owner);
        // The handler holds the token list weakly, which leaves the returned token as its owner.
        tokens->push_back(addObserver(state, record.keys,
            [phase, fired, callback, weakTokens = std::weak_ptr(tokens)](
                ObservationKey, ObservationRegistrar::Phase p) {
                // The flag is shared by the observers of all objects read: if A and B change at
                // once on two threads, one exchange returns false and only that thread goes on.
                // The phase is tested first, so the other phase does not use up the single call.
                if (p != phase || fired->exchange(true))
                    return;
                if (auto t = weakTokens.lock())
                    t->clear();
                (*callback)();
            }));
    }
    std::sort(read.begin(), read.end());
    return Cancellable([tokens] { tokens->clear(); });
}

void ObservationTracking::untracked(const std::function<void()> &apply)
{
    // With no scope set, access() returns at once; the enclosing scope resumes when `swap` is
    // destroyed.
    const ScopeSwap swap(nullptr);
    apply();
}
