/* A VST3 module that fails while a host loads it, in the way it was built for: its factory
   function segfaults (BROKEN_SEGFAULT), aborts (BROKEN_ABORT) or never returns (BROKEN_HANG).
   No SDK is needed: a host only finds the two entry points. */

#include <stdlib.h>
#include <unistd.h>

__attribute__ ((visibility ("default"))) int ModuleEntry (void* handle)
{
    (void) handle;
    return 1;
}

__attribute__ ((visibility ("default"))) void* GetPluginFactory (void)
{
#if defined(BROKEN_SEGFAULT)
    volatile int* nowhere = NULL;
    *nowhere = 1;
#elif defined(BROKEN_ABORT)
    abort();
#elif defined(BROKEN_HANG)
    for (;;)
        pause();
#endif
    return NULL;
}
