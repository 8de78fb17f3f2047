#pragma once

#include <QString>
#include <cstdint>

namespace shell {

// Simulated time of `cycles` T-states at `clock_mhz`, as "308.50µs".
QString cycles_to_time(std::int64_t cycles, float clock_mhz);

// Elapsed seconds with two decimals, cut (not rounded): 3.0625 gives "3.06".
QString elapsed_text(double seconds);

// Seconds from `start` to `now`, both seconds since midnight; a run that passed
// midnight counts the day it crossed.
double elapsed_seconds(double start, double now);

// The three lines of the end-of-run report, joined by CR LF.
// `clock` is the clock frequency as text ("4.0MHz").
QString run_report(std::int64_t instructions, double elapsed, std::int64_t cycles, float clock_mhz,
                   const QString& clock);
// "Real-time duration of the simulation is ... at 4.0MHz."
QString duration_line(std::int64_t cycles, float clock_mhz, const QString& clock);

}   // namespace shell
