#pragma once

#include <optional>

namespace platform {
class SettingsStore;
}   // namespace platform

// Window scaling: four groups of windows, each enlarged by its own percentage
// (100-200) from the size it has at 100 %. A window lays itself out from its font,
// so scaling sets its outer size and its font size, both from the design values
// kept at 100 %: going to 150 % and back never accumulates rounding.
namespace look {

enum class ScaleGroup {
    main,            // the main window ("Scale 1", 125)
    windows,         // memory editors, I/O ports editor, devices, prompts ("Scale 2", 100)
    dialogs,         // message, input and option boxes, pop-ups, update check ("Scale 3", 125)
    resize_dialog,   // the Resize Windows dialog itself ("Scale X", 100)
};

inline constexpr int scale_min_percent = 100;
inline constexpr int scale_max_percent = 200;
inline constexpr int scale_step_percent = 5;

struct ScaleFactors {
    int scale_main = 125;   // percentages
    int scale_windows = 100;
    int scale_dialogs = 125;
    int scale_resize_dialog = 100;

    int percent(ScaleGroup g) const;
    double factor(ScaleGroup g) const { return percent(g) / 100.0; }
};

const char* scale_setting_name(ScaleGroup g);

// Reads the four settings, writing their defaults when missing. A stored value
// outside 100-200 (set outside the program) is held to that range.
ScaleFactors read_scale_factors(const platform::SettingsStore& store);
void save_scale_percent(const platform::SettingsStore& store, ScaleGroup g, int percent);

// A slider position brought down to its 5 % step, within 100-200 (123 -> 120).
int slider_percent(int value);

// How a window scales: the main window's fonts grow a tenth faster than its size
// and it is never held inside the screen; the other windows are.
enum class ScaleMode {
    main_window = 0,     // band: caption and menu bar
    caption = 1,         // band: a normal caption
    small_caption = 2,   // band: a tool window's small caption
};

// A window at 100 %: its outer size in pixels (frame included) and its font.
struct ScaleDesign {
    int width = 0;
    int height = 0;
    int band = 0;           // the height at the top that keeps its size (caption, menu bar)
    double font_size = 0;   // points
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct ScaledGeometry {
    int width = 0;   // outer size in pixels
    int height = 0;
    double font_size = 0;         // points
    double scale_applied = 1.0;   // the factor used, after the screen limit
};

// How much faster than the size the fonts grow: the main window's a tenth faster
// (1.25 gives 1.275), the others as fast.
double scale_font_factor(double factor, ScaleMode mode);

// The window's outer size and font at `factor`. Every window but the main window
// stays within 90 % of the screen: the factor is reduced, the same in both
// directions, until the design size times it fits.
ScaledGeometry scale_apply(const ScaleDesign& design, double factor, ScaleMode mode,
                           std::optional<ScreenSize> screen);

}   // namespace look
