/*
 * Formats the end-of-run report: T-states become simulated microseconds, wall-clock seconds are
 * cut to hundredths, and run_report joins the counts, elapsed_text and duration_line (through
 * cycles_to_time) into three CR LF lines.
 */
#include "shell/run/run_report.h"

#include <cmath>

namespace shell {

QString cycles_to_time(std::int64_t cycles, float clock_mhz)
{
    const double mhz = static_cast<double>(clock_mhz);
    std::int64_t v = 0;
    // A zero or negative clock or cycle count reads as "0.00µs".
    if (mhz > 0 && cycles > 0) {
        // The value is in hundredths of a microsecond: 1234 cycles at 4 MHz gives 123400 / 4 =
        // 30850, shown as "308.50µs".
        if (cycles < 10'000'000)
            v = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(cycles * 100) / mhz));
        else v = static_cast<std::int64_t>(std::floor(static_cast<double>(cycles) * 100.0 / mhz));
    }
    QString t = QString::number(v);
    // Padding to three digits keeps a whole part: 5 becomes "005", then "0.05µs".
    if (t.size() < 3) t = QString(3 - t.size(), QLatin1Char('0')) + t;
    return t.left(t.size() - 2) + QLatin1Char('.') + t.right(2) + QStringLiteral("\u00B5s");
}

QString elapsed_text(double seconds)
{
    // A tiny bias keeps 0.01 from reading as 0.0099999.
    const auto hundredths = static_cast<std::int64_t>(std::floor(seconds * 100.0 + 1e-6));
    return QStringLiteral("%1.%2")
        .arg(hundredths / 100)
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'));
}

double elapsed_seconds(double start, double now)
{
    // Start 86399.5 and now 0.5 give start -0.5, so 1.0 second.
    if (now < start) start -= 86400.0;
    return now - start;
}

QString duration_line(std::int64_t cycles, float clock_mhz, const QString& clock)
{
    return QStringLiteral("Real-time duration of the simulation is %1 clock cycles or %2 at %3.")
        .arg(cycles)
        .arg(cycles_to_time(cycles, clock_mhz), clock);
}

QString run_report(std::int64_t instructions, double elapsed, std::int64_t cycles, float clock_mhz,
                   const QString& clock)
{
    return QStringLiteral(
               "Total number of executed instructions is %1.\r\n"
               "%2 seconds elapsed.\r\n")
               .arg(instructions)
               .arg(elapsed_text(elapsed))
           + duration_line(cycles, clock_mhz, clock);
}

}   // namespace shell
