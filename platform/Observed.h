#pragma once

#include "platform/Observation.h"

#include <functional>
#include <optional>
#include <utility>

// One observable property, declared once with its key beside the owner's registrar:
//     Observed<QString> m_name { m_registrar, "name" };
// get() records the read as a getter's access() does; set() stores and announces only a
// real change, with assignObserved()'s semantics. An optional validator decides what a set
// stores: the proposed value, a normalised one, or nothing (the set is refused and the old
// value stays). Declare it after the registrar it refers to; like the registrar it is
// neither copied nor moved.
template <typename T, typename Equal = std::equal_to<T>> class Observed
{
public:
    using Validator = std::optional<T> (*)(T proposed);

    Observed(ObservationRegistrar &registrar, ObservationKey key, T initial = T(), Validator validator = nullptr)
        : m_registrar(registrar)
        , m_key(key)
        , m_value(std::move(initial))
        , m_validator(validator)
    {
    }
    Observed(const Observed &) = delete;
    Observed &operator=(const Observed &) = delete;

    [[nodiscard]] ObservationKey key() const { return m_key; }

    [[nodiscard]] const T &get() const
    {
        m_registrar.access(m_key);
        return m_value;
    }

    // The stored value without recording a read: for the owner's own bookkeeping.
    [[nodiscard]] const T &peek() const { return m_value; }

    // Returns whether it announced.
    bool set(T value)
    {
        if (m_validator) {
            std::optional<T> accepted = m_validator(std::move(value));
            if (!accepted)
                return false;
            value = std::move(*accepted);
        }
        return assignObserved(m_registrar, m_key, m_value, std::move(value), m_equal);
    }

    // Stores `value` and announces, changed or not: for a value without an equality.
    void replace(T value)
    {
        m_registrar.withMutation(m_key, [&] { m_value = std::move(value); });
    }

    // Changes the value in place and announces, changed or not, as withMutation() does.
    template <typename F> void mutate(F &&change)
    {
        m_registrar.withMutation(m_key, [&] { change(m_value); });
    }

    // Stores a starting value unannounced and unvalidated: for the owner's constructor,
    // before anything can observe it.
    void setInitial(T value) { m_value = std::move(value); }

private:
    ObservationRegistrar &m_registrar;
    ObservationKey m_key;
    T m_value;
    Validator m_validator;
    [[no_unique_address]] Equal m_equal;
};
