#include "platform/free_memory.h"

#include <cstdlib>   // the C library's own macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void keep_freed_memory()
{
#if defined(__GLIBC__)
    // The largest values the library's own sliding thresholds reach on a 64-bit system.
    // Left sliding, they follow the largest block freed so far, and the heap's top goes
    // back to the system once twice that is free: an assembly's source and tables, each
    // a few MB at most and together more, went back at the end of every run and were
    // faulted in anew at the next.
    ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

void give_back_free_memory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}   // namespace platform
