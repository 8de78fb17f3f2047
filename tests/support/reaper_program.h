#pragma once

#include <QString>

namespace corvantis_test {

// The outside assembler's reaper as this build made it: the tests name it, as the
// program finds its own beside its executable.
QString reaper_program();

}   // namespace corvantis_test
