// A module library whose start-up code leaves a mark: it sets the environment variable
// CORVANTIS_TEST_STARTED to 1, which a test reads to tell whether that code ran. Built as
// it is, to stay loaded once loaded (-z nodelete), and with text relocations.
#include <cstdlib>

namespace {
int answer = 1;
}   // namespace

extern "C" {

// In a library built without -fPIC the loader must write this address into a segment
// that is not writable: the build with text relocations.
__attribute__((visibility("default"), used)) extern int* const corvantis_marking_answer = &answer;

__attribute__((constructor)) static void corvantis_marking_start()
{
    ::setenv("CORVANTIS_TEST_STARTED", "1", 1);
}

__attribute__((visibility("default"))) void* corvantis_module_create(const char*, const void*)
{
    return nullptr;
}
}
