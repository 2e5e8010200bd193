#pragma once

#include <utility>

// gcc says it builds with ThreadSanitizer by a macro, clang only through __has_feature.
#if defined(__SANITIZE_THREAD__)
#define GLIMMET_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GLIMMET_THREAD_SANITIZER 1
#endif
#endif

#if defined(GLIMMET_THREAD_SANITIZER)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);

namespace ThreadHandOffDetail {

// Each copy is noted at its own address, so the thread that runs it never reads the
// copy before the note.
template <typename F> class HandedOver
{
public:
    explicit HandedOver(F work)
        : m_work(std::move(work))
    {
        __tsan_release(this);
    }
    HandedOver(const HandedOver &other)
        : m_taken(take(&other))
        , m_work(other.m_work)
    {
        __tsan_release(this);
    }
    HandedOver(HandedOver &&other) noexcept
        : m_taken(take(&other))
        , m_work(std::move(other.m_work))
    {
        __tsan_release(this);
    }
    HandedOver &operator=(const HandedOver &) = delete;
    HandedOver &operator=(HandedOver &&) = delete;
    // Let go of after the handing and any run, on whichever thread drops the last copy.
    ~HandedOver() { __tsan_acquire(this); }
    decltype(auto) operator()()
    {
        __tsan_acquire(this);
        // The sender may drop its reference to the work after it ran; Qt orders that.
        const Ran ran { this };
        return m_work();
    }

private:
    struct Ran {
        HandedOver *work;
        ~Ran() { __tsan_release(work); }
    };

    static bool take(const HandedOver *other)
    {
        __tsan_acquire(const_cast<HandedOver *>(other));
        return true;
    }

    bool m_taken = true;
    F m_work;
};

} // namespace ThreadHandOffDetail
#endif

// Work handed to another thread through Qt's queues (a queued call, a thread pool).
// Debian's Qt is not built with ThreadSanitizer, so the tool cannot see that handing the
// work over happens before it runs; under it, the wrapper says so. Elsewhere it is the
// work itself.
template <typename F> auto handedOver(F work)
{
#if defined(GLIMMET_THREAD_SANITIZER)
    return ThreadHandOffDetail::HandedOver<F>(std::move(work));
#else
    return work;
#endif
}
