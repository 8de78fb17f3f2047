#pragma once

#include <QTest>

namespace corvantis_test {

// Runs the event loop until `condition` holds or `ms` have passed, for what a
// posted event, a layout or a paint brings; the checks after it say what failed.
template <class Condition>
void wait_until(Condition condition, int ms = 5000)
{
    static_cast<void>(QTest::qWaitFor(condition, ms));
}

}   // namespace corvantis_test
