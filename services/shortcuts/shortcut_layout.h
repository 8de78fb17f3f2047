#pragma once

#include "services/shortcuts/shortcut_commands.h"

#include <array>
#include <functional>
#include <string>

// Where the buttons of the shortcuts panel stand: the main window's panel and the
// configuration dialog's preview of it, in pixels.
namespace services {

enum class ShortcutPanelKind {
    main,      // scaled; empty panel hidden
    preview,   // empty panel shown as blank buttons; line widths measured
};

struct PanelMetrics {
    // Pixels for each 15 twips of the panel's design: the window's scale, times its
    // font's height against the design font's, so a larger font gets taller buttons.
    double unit = 1.0;
    // The width of a caption in the buttons' font, in pixels.
    std::function<int(const std::string& caption)> text_width;
};

struct ShortcutButton {
    std::string caption;
    std::string tooltip;
    int left = 0, top = 0, width = 0, height = 0;
    bool visible = false;
};

struct ShortcutPanelLayout {
    int height = 0;
    bool visible = false;
    std::array<std::array<ShortcutButton, shortcut_slot_count>, shortcut_line_count> buttons;
    // Preview only: for each line, the right edge of its last used button from slot 1
    // on (0 when only slot 0 is used); not measured when the panel is off.
    bool widths_measured = false;
    std::array<int, shortcut_line_count> row_widths{};
};

// The panel's height for a line count, in pixels.
int shortcut_panel_height(int lines, double unit);

ShortcutPanelLayout shortcuts_layout(const ShortcutSlots& panel, const ShortcutTable& table,
                                     const PanelMetrics& metrics, ShortcutPanelKind kind);

}   // namespace services
