#pragma once

#include "look/scaling_model.h"
#include "look/theme_state.h"

#include <QFontMetrics>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace platform {
class SettingsStore;
}   // namespace platform

namespace shell {

struct AppContext;

// The palette roles a row paints, where the control's kind does not say them (a
// control that draws a marker of its own in Highlight and HighlightedText).
using ThemeRoles = std::pair<QPalette::ColorRole, QPalette::ColorRole>;

// Which theme colours a set of controls takes: a background, and a text colour
// unless the controls keep their own.
struct ThemeRow {
    std::vector<QWidget*> controls;
    look::ThemeColor back;
    std::optional<look::ThemeColor> fore;
    std::optional<ThemeRoles> roles = std::nullopt;
};

// A window's controls and their colours, painted in order, so a later row
// overrides an earlier one. The window itself is a control like any other.
using ThemeRows = std::vector<ThemeRow>;

// The palette roles in which a control shows its background and its text: entry
// fields, lists and text boxes their base and text, every other control its window
// and window text.
std::pair<QPalette::ColorRole, QPalette::ColorRole> theme_roles(const QWidget* control);

void paint_theme(const ThemeRows& rows, const look::ThemeState& theme);

// Every menu bar keeps the desktop's colours whatever the theme: a theme gives no
// pair for menus, and its window background under the desktop's menu text is
// unreadable in the dark themes. It keeps the desktop's font too, as its drop-down
// menus do, so neither the main font nor a window's factor changes its height.
void keep_desktop_menu_bars(QWidget& window);

// How a control's size follows its font.
enum class FontSized {
    least,   // its least size
    fixed,   // its size; a measure of 0 leaves that direction free
};

// Keeps a control's size a measure of its font, set now and again at every change
// of its font: a window that scales changes only its controls' fonts, so a size in
// pixels would stay at 100 % beside them.
void size_by_font(QWidget* control, std::function<QSize(const QFontMetrics&)> measure,
                  FontSized how = FontSized::least);

// A line that shows a text, or none yet (a status line): as high as one line of its
// text in every font its window gives it, so its text moves nothing when it comes.
void keep_line_height(QLabel* label);

// The window's own font takes the family named by "Main Font"; controls with a
// font of their own (fixed-pitch grids, editors) keep theirs.
void apply_main_font(QWidget* window, const platform::SettingsStore& settings);

// How one window looks: its colour table, the main font and, for the windows
// that scale, the factor of its group. A window gives its table and its group
// once; settheme, apply_main_font and apply_scale then need nothing more of it.
class WindowLook {
public:
    WindowLook(QWidget& window, const AppContext& ctx) : m_window(window), m_ctx(ctx) {}

    void set_theme(ThemeRows rows) { m_rows = std::move(rows); }
    void set_scale(look::ScaleGroup group, look::ScaleMode mode)
    {
        m_group = group;
        m_mode = mode;
    }

    // Paints the table; the window's menu bars keep the desktop's colours.
    void settheme() const;
    // Rows the window paints by its state (a marked entry of a list).
    void paint(const ThemeRows& rows) const;
    void apply_main_font();
    // Sizes the window and every font in it for its group's stored factor, from
    // the sizes they had when the window was first scaled; returns the factor used
    // after the screen limit (1 for a window that does not scale).
    double apply_scale();
    // For a window that places its controls itself from the factor: only the fonts
    // scale, and the factor, held by the screen limit for `design_size` (its size at
    // 100 %), is returned for the window to lay itself out with.
    double apply_font_scale(QSize design_size);
    // Every font back to its size at 100 %; the next apply_scale records the
    // window's design size anew (a new arrangement of its controls).
    void reset_scale();
    // A control outside the window's layouts, over the others: its place and size
    // (pixels at 100 %, inside its parent) times the factor, at every scaling.
    void place_by_factor(QWidget* control, QRect design);
    double scale_applied() const { return m_applied; }
    const ThemeRows& theme_rows() const { return m_rows; }

private:
    void scale_fonts(double factor);
    void scale_layouts(double factor);
    void scale_places(double factor);

    QWidget& m_window;
    const AppContext& m_ctx;
    ThemeRows m_rows;
    std::optional<look::ScaleGroup> m_group;
    look::ScaleMode m_mode = look::ScaleMode::caption;
    std::optional<look::ScaleDesign> m_design;
    std::vector<std::pair<QWidget*, QRect>> m_places;
    double m_applied = 1.0;
};

// A dialog's load: scaled by its group's factor when it has one, the main font,
// then painted from its colour table. A theme change while it is open does not
// repaint it.
void dress_dialog(QWidget& dialog, const AppContext& ctx, ThemeRows rows);
void dress_dialog(QWidget& dialog, const AppContext& ctx, ThemeRows rows, look::ScaleGroup group,
                  look::ScaleMode mode);

}   // namespace shell
