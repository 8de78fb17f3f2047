#pragma once

#include "look/theme_table.h"

#include <string>

namespace platform {
class SettingsStore;
}   // namespace platform

// The current colour theme: what every window paints itself from. It is read from
// "Color Theme" and "Color Theme Border" and changed only by the theme dialog,
// which stores a choice before it loads it again.
namespace look {

struct ThemeState {
    // The stored name; it may be one no theme has, and then keeps that text.
    std::string theme_name{default_theme_name};
    // The colours in use: the named theme's, or "Original Lite" for any other name.
    const Theme* theme = find_theme(default_theme_name);
    // "Show Frames": the register panel's frames are drawn with a border.
    bool theme_border = true;

    Rgb color(ThemeColor c) const { return theme->color(c); }
    // True when the name is one of the table's, so the dialog marks it.
    bool known() const { return theme->name == theme_name; }
};

// Reads both settings (writing their defaults when missing). An empty or unknown
// name gives the "Original Lite" colours. A border is its setting's leading number, rounded:
// 0 is no border and any other number a border.
ThemeState load_color_theme(const platform::SettingsStore& store);

// Stores a choice of the theme dialog; the caller loads the theme again.
void save_theme_name(const platform::SettingsStore& store, const std::string& name);
void save_theme_border(const platform::SettingsStore& store, bool border);

}   // namespace look
