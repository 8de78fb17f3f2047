#pragma once

class QWidget;

namespace shell {

// The start-up picture for one second: the first on an even day of the month, the
// second on an odd one.
void show_splash(int day_of_month);

}   // namespace shell
