#pragma once

#include <type_traits>
#include <utility>

// Installs one area's services for a scope and puts back the ones it replaced, for
// any struct with static install() returning the previous value (PlatformServices,
// RenderServices, CanvasServices).
template <typename Services> class ScopedServices
{
public:
    explicit ScopedServices(Services services)
        : m_previous(Services::install(std::move(services)))
    {
    }
    // The current services with the changes `change` makes.
    template <typename Change>
    requires std::is_invocable_v<Change, Services &>
    explicit ScopedServices(Change change)
        : ScopedServices(changed(std::move(change)))
    {
    }
    ~ScopedServices() { Services::install(std::move(m_previous)); }
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;

private:
    template <typename Change> static Services changed(Change change)
    {
        Services services = Services::current();
        change(services);
        return services;
    }

    Services m_previous;
};
