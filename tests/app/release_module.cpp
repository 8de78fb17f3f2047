// A module for what happens at its release, chosen by the object name of its ProgID.
// "Test.Hang" hangs in objectterm until an alarm ends the process a second later (the
// user giving up on it); "Test.Crash" crashes there; "Test.Note" makes the file that
// $CORVANTIS_RELEASE_NOTE names, so a test sees when its objectterm ran.
#include "views/module_abi.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

enum { id_term = 0 };

enum class Kind { hang, crash, note };

struct Object {
    corvantis_module base;
    Kind kind;
};

int32_t get_id(corvantis_module*, const char* name)
{
    return std::strcmp(name, "objectterm") == 0 ? id_term : -1;
}

int32_t invoke(corvantis_module* m, int32_t, int32_t*, int32_t)
{
    switch (reinterpret_cast<Object*>(m)->kind) {
    case Kind::hang:
        ::alarm(1);
        for (;;) ::pause();
    case Kind::crash: std::raise(SIGSEGV); break;
    case Kind::note:
        if (const char* path = std::getenv("CORVANTIS_RELEASE_NOTE"))
            if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
        break;
    }
    return CORVANTIS_OK;
}

void release(corvantis_module* m)
{
    delete reinterpret_cast<Object*>(m);
}

const corvantis_module_calls calls = {CORVANTIS_MODULE_ABI, sizeof(corvantis_module_calls), get_id,
                                      invoke, release};

}   // namespace

extern "C" {

__attribute__((visibility("default"))) corvantis_module* corvantis_module_create(
    const char* progid, const corvantis_server*)
{
    const Kind kind = std::strcmp(progid, "Test.Hang") == 0    ? Kind::hang
                      : std::strcmp(progid, "Test.Crash") == 0 ? Kind::crash
                                                               : Kind::note;
    return &(new Object{{&calls}, kind})->base;
}
}
