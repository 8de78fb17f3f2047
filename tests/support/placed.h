#pragma once

#include "shell/windows/window_frame.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace corvantis_test {

// Runs the event loop until no top-level window waits for its frame: a place
// given before a window manager framed a window is set again once the frame is
// known, so a test that compares places or sizes takes them after that. False
// when some window still waits after `ms`.
inline bool wait_until_placed(int ms = 5000)
{
    return QTest::qWaitFor(
        [] {
            for (const QWidget* w : QApplication::topLevelWidgets())
                if (shell::place_pending(w)) return false;
            return true;
        },
        ms);
}

}   // namespace corvantis_test
