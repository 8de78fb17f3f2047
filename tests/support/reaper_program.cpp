/*
 * Wraps the build-defined CORVANTIS_REAPER string as the reaper program's QString.
 */
#include "tests/support/reaper_program.h"

namespace corvantis_test {

QString reaper_program()
{
    return QStringLiteral(CORVANTIS_REAPER);
}

}   // namespace corvantis_test
