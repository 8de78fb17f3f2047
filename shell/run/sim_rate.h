#pragma once

namespace shell {

// The six simulation rates. The "Simulation Rate" setting and the Rate menu's items
// (`cmd::rate_items`) carry each rate's number.
enum class SimRate : int { step_by_step = 1, slow, normal, fast, extremely_fast, ultimate };

constexpr int rate_number(SimRate rate)
{
    return static_cast<int>(rate);
}
// A stored number outside 1 to 6 stays what it is; it checks no Rate item.
constexpr SimRate rate_of(int number)
{
    return static_cast<SimRate>(number);
}

}   // namespace shell
