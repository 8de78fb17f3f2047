#pragma once

#include "shell/windows/twips.h"

#include <array>

namespace platform { class SettingsStore; }

namespace shell {

// Form numbers of the windows whose places are stored, in the order they are visited.
inline constexpr std::array<int, 19> placed_windows = {1,  2,  3,  4,  5,  6,  8,  9,  12, 13,
                                                       16, 17, 20, 21, 39, 63, 65, 66, 67};
// The tool windows (all but the main window), in the same order.
inline constexpr std::array<int, 18> tool_windows = {2,  3,  4,  5,  6,  8,  9,  12, 13,
                                                     16, 17, 20, 21, 39, 63, 65, 66, 67};

// Stored places below zero (off the left or top screen edge) go back to their defaults:
// "2000"/"1230" for the main window, "3000"/"1850" for the others. Missing values are
// created with the defaults.
void reset_window_positions(const platform::SettingsStore& store);

// The stored place of a window, "Window<n> Left" and "Window<n> Top" (twips);
// `current` stands in for a missing value.
TwipPoint stored_place(const platform::SettingsStore& store, int form_number, TwipPoint current);
void save_place(const platform::SettingsStore& store, int form_number, TwipPoint place);

}  // namespace shell
