/*
 * Chooses at build time how to give memory back on each platform.
 */
#include "platform/os/MemoryTrim.h"

#if defined(_WIN32)
#include <windows.h>
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

bool trimWorkingSet()
{
#if defined(_WIN32)
    // Both sizes -1 empty the working set as far as possible.
    return SetProcessWorkingSetSize(GetCurrentProcess(), SIZE_T(-1), SIZE_T(-1)) != 0;
#elif defined(__GLIBC__)
    malloc_trim(0);
    return true;
#else
    return false;
#endif
}
