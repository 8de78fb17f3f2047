#pragma once

#include <functional>

namespace platform {
class SingleInstance;
}   // namespace platform

namespace shell {

class MainWindow;

// Joins the program's ways out to its single-instance lock: the main window's close
// once every window agreed, and the immediate end of "Clear App Registry Settings",
// both release the lock before `quit` or `end_now` runs, so the next start is never
// refused by a program that is gone. A quit a window refused keeps the lock held.
void join_program_end(MainWindow& window, platform::SingleInstance& instance,
                      std::function<void()> quit, std::function<void()> end_now);

}   // namespace shell
