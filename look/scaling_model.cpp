/*
 * Maps the four scale groups to their percentages and setting names, and computes a window's outer
 * size and font from its 100 % design values. Stored values are clamped to 100-200. scale_apply
 * works from the design and the factor alone, never from an earlier scaled result.
 */
#include "look/scaling_model.h"

#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>

namespace look {

int ScaleFactors::percent(ScaleGroup g) const
{
    switch (g) {
    case ScaleGroup::main: return scale_main;
    case ScaleGroup::windows: return scale_windows;
    case ScaleGroup::dialogs: return scale_dialogs;
    case ScaleGroup::resize_dialog: return scale_resize_dialog;
    }
    // Reached only for a value outside the enum; 100 means unscaled.
    return 100;
}

const char* scale_setting_name(ScaleGroup g)
{
    switch (g) {
    case ScaleGroup::main: return "Scale 1";
    case ScaleGroup::windows: return "Scale 2";
    case ScaleGroup::dialogs: return "Scale 3";
    case ScaleGroup::resize_dialog: return "Scale X";
    }
    return "Scale 1";
}

ScaleFactors read_scale_factors(const platform::SettingsStore& store)
{
    const ScaleFactors defaults;
    // A factor of 0 or a negative one would collapse the window.
    auto read = [&](ScaleGroup g) {
        // A stored 250 reads as 200, and 0 reads as 100.
        return std::clamp<int>(store.get_setting_long(scale_setting_name(g), defaults.percent(g)),
                               scale_min_percent, scale_max_percent);
    };
    return {read(ScaleGroup::main), read(ScaleGroup::windows), read(ScaleGroup::dialogs),
            read(ScaleGroup::resize_dialog)};
}

void save_scale_percent(const platform::SettingsStore& store, ScaleGroup g, int percent)
{
    store.save_setting_long(scale_setting_name(g), percent);
}

int slider_percent(int value)
{
    const int v = std::clamp(value, scale_min_percent, scale_max_percent);
    // Integer division rounds down: 123 gives 120, 199 gives 195, 200 stays 200.
    return v / scale_step_percent * scale_step_percent;
}

double scale_font_factor(double factor, ScaleMode mode)
{
    const double boost = mode == ScaleMode::main_window ? 0.1 : 0.0;
    // For the main window, 1.5 gives 1.5 + 0.5 * 0.1 = 1.55; at 1.0 every mode gives 1.0.
    return factor + (factor - 1) * boost;
}

ScaledGeometry scale_apply(const ScaleDesign& design, double factor, ScaleMode mode,
                           std::optional<ScreenSize> screen)
{
    if (mode != ScaleMode::main_window && screen) {
        const double h90 = std::round(screen->height * 0.9);
        const double w90 = std::round(screen->width * 0.9);
        // The factor is only ever lowered: a design 600 high on a screen 1000 high gives 900 / 600
        // = 1.5, which caps 2.0 at 1.5.
        if (design.height > 0 && h90 / design.height < factor) factor = h90 / design.height;
        if (design.width > 0 && w90 / design.width < factor) factor = w90 / design.width;
    }
    ScaledGeometry g;
    g.scale_applied = factor;
    // The band keeps its pixels: a height of 500 with a band of 40 at 1.5 gives 460 * 1.5 + 40 =
    // 730.
    g.height = static_cast<int>(std::lround((design.height - design.band) * factor + design.band));
    g.width = static_cast<int>(std::lround(design.width * factor));
    g.font_size = design.font_size * scale_font_factor(factor, mode);
    return g;
}

}   // namespace look
