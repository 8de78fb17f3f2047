// A module whose library crashes while it is being loaded, before any of its
// functions can be called: the case a slot's loading mark is for.
#include "views/module_abi.h"

#include <csignal>

extern "C" {

__attribute__((constructor, used)) void corvantis_crash_on_load()
{
    std::raise(SIGSEGV);
}

__attribute__((visibility("default"))) corvantis_module* corvantis_module_create(
    const char*, const corvantis_server*)
{
    return nullptr;
}
}
