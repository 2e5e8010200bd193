#pragma once

#include "platform/Cancellable.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// A property key: a string literal naming one observable property ("name", "models").
using ObservationKey = std::string_view;

// One registrar per observable object. Getters call access(), setters bracket a
// store with willSet()/didSet() (or withMutation()), and observers are told per key.
class ObservationRegistrar
{
public:
    enum class Phase { WillSet, DidSet };
    using Handler = std::function<void(ObservationKey key, Phase phase)>;

    ObservationRegistrar();
    ~ObservationRegistrar();
    ObservationRegistrar(const ObservationRegistrar &) = delete;
    ObservationRegistrar &operator=(const ObservationRegistrar &) = delete;

    // Records a read of `key` in the innermost tracking scope of this thread, if any.
    void access(ObservationKey key) const;
    void willSet(ObservationKey key);
    void didSet(ObservationKey key);

    template <typename F> void withMutation(ObservationKey key, F &&store)
    {
        willSet(key);
        store();
        didSet(key);
    }

    // Calls `handler` for changes of the given keys (every key when `keys` is empty).
    [[nodiscard]] Cancellable observe(std::vector<ObservationKey> keys, Handler handler);

    struct State;

private:
    friend class ObservationTracking;
    std::shared_ptr<State> m_state;
};

// Stores `value` and announces the change only when it differs from what is stored.
// Floats compare by value, so a NaN always counts as a change. Returns whether it announced.
template <typename T, typename Equal = std::equal_to<T>>
bool assignObserved(ObservationRegistrar &registrar, ObservationKey key, T &storage, T value, Equal equal = {})
{
    if (equal(storage, value)) {
        storage = std::move(value);
        return false;
    }
    registrar.withMutation(key, [&] { storage = std::move(value); });
    return true;
}

// Read tracking: runs `apply`, remembers every (object, key) it read, and calls
// `onChange` once when any of them changes. The returned token ends the watch.
class ObservationTracking
{
public:
    [[nodiscard]] static Cancellable track(const std::function<void()> &apply, std::function<void()> onChange,
        ObservationRegistrar::Phase phase = ObservationRegistrar::Phase::WillSet);
    // The same, and `read` receives the objects `apply` read, in ascending address order: a
    // reader told of an object's edit by other means can tell whether it read that object.
    [[nodiscard]] static Cancellable track(const std::function<void()> &apply, std::function<void()> onChange,
        ObservationRegistrar::Phase phase, std::vector<const ObservationRegistrar *> &read);
    // Runs `apply` with its reads recorded in no enclosing scope: a cache that watches what
    // it reads spares its readers from watching all of it.
    static void untracked(const std::function<void()> &apply);
};
