/*
 * Computes where each shortcut button stands, from the slot indices of each line, the command
 * table's captions and a font-based unit. Buttons run left to right, with each width taken from
 * its caption plus padding and neighbours overlapping one pixel. Each line's top comes from its
 * index. All design values are multiplied by the unit and rounded. The preview kind also shows
 * empty slots and records each line's right edge.
 */
#include "services/shortcuts/shortcut_layout.h"

#include <cmath>

namespace services {

namespace {
// The design in pixels of 15 twips: line strips 21, 37 and 53 high; buttons 17 high
// and 21 wider than their caption; lines 16 apart from 2 down.
constexpr int line_heights[] = {0, 21, 37, 53};
constexpr double button_height = 17, button_padding = 21, first_top = 2, line_pitch = 16;

int px(double v)
{
    // Rounds half away from zero: 17 × 1.5 = 25.5 gives 26.
    return static_cast<int>(std::lround(v));
}
}   // namespace

int shortcut_panel_height(int lines, double unit)
{
    // A line count outside 0 to shortcut_line_count gives height 0; 2 lines at unit 1.5 give 37 ×
    // 1.5 = 55.5, rounded to 56.
    return lines >= 0 && lines <= shortcut_line_count ? px(line_heights[lines] * unit) : 0;
}

ShortcutPanelLayout shortcuts_layout(const ShortcutSlots& panel, const ShortcutTable& table,
                                     const PanelMetrics& metrics, ShortcutPanelKind kind)
{
    const bool preview = kind == ShortcutPanelKind::preview;
    const double u = metrics.unit;
    ShortcutPanelLayout out;
    out.height = shortcut_panel_height(panel.shortcut_lines, u);
    out.visible = panel.shortcut_lines != 0;
    // An off panel returns blank, invisible buttons, with widths_measured left false.
    if (!out.visible) return out;
    for (int line = 0; line < shortcut_line_count; ++line) {
        auto& buttons = out.buttons[static_cast<std::size_t>(line)];
        const ShortcutLine& row = panel.rows[static_cast<std::size_t>(line)];
        for (int i = 0; i < shortcut_slot_count; ++i) {
            ShortcutButton& b = buttons[static_cast<std::size_t>(i)];
            const int index = row[static_cast<std::size_t>(i)];
            b.caption = table.name(index);
            const bool empty = b.caption == empty_caption;
            // Empty slots get no tooltip.
            if (!empty) b.tooltip = table.text(index);
            b.height = px(button_height * u);
            // Without a text_width function, a button is only its padding wide.
            b.width =
                (metrics.text_width ? metrics.text_width(b.caption) : 0) + px(button_padding * u);
            // Neighbours share their one-pixel border; the first stands one in.
            b.left = i == 0 ? 1
                            : buttons[static_cast<std::size_t>(i - 1)].left
                                  + buttons[static_cast<std::size_t>(i - 1)].width - 1;
            // At unit 1, line index 1 stands at 2 + 16 = 18.
            b.top = px((first_top + line_pitch * line) * u);
            // In the main panel an empty slot is hidden but still takes its width, so the buttons
            // after it keep their places.
            b.visible = line < panel.shortcut_lines && (preview || !empty);
        }
    }
    if (preview) {
        out.widths_measured = true;
        // Slot 0 is skipped, and later used slots overwrite earlier ones, so the rightmost used
        // button wins. Lines beyond shortcut_lines are measured too.
        for (int line = 0; line < shortcut_line_count; ++line)
            for (int i = 1; i < shortcut_slot_count; ++i) {
                const ShortcutButton& b =
                    out.buttons[static_cast<std::size_t>(line)][static_cast<std::size_t>(i)];
                if (b.caption != empty_caption)
                    out.row_widths[static_cast<std::size_t>(line)] = b.left + b.width;
            }
    }
    return out;
}

}   // namespace services
