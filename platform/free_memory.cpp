#include "platform/free_memory.h"

#include <cstdlib>   // the C library's own macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void give_back_free_memory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}   // namespace platform
