#include "platform/IdleParts.h"

#include <sys/resource.h>
#include <unistd.h>

bool makeCurrentThreadIdle()
{
    const pid_t self = gettid();
    // The main thread's work is what idle helpers make room for.
    if (self == getpid())
        return false;
    // The nice value belongs to each thread on Linux.
    return setpriority(PRIO_PROCESS, id_t(self), 19) == 0;
}
