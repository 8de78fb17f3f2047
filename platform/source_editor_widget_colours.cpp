/*
 * Turns pane settings into text colours, the error-line background and the font, and turns mouse
 * buttons and modifier keys into the panes' bit codes; each function reads only its arguments.
 */
#include "platform/source_editor_widget_colours.h"

#include <QFontInfo>
#include <algorithm>

namespace platform {

QColor settings_colour(int setting)
{
    // Read as unsigned so that the shifts of a negative setting are well defined; for example
    // 0x804020 gives red 0x20, green 0x40, blue 0x80.
    const unsigned v = static_cast<unsigned>(setting);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

QColor blend(const QColor& a, const QColor& b, double t)
{
    // Each channel mixes linearly: t = 1 gives `a` and t = 0 gives `b`; the result is opaque.
    return QColor::fromRgbF(static_cast<float>(a.redF() * t + b.redF() * (1 - t)),
                            static_cast<float>(a.greenF() * t + b.greenF() * (1 - t)),
                            static_cast<float>(a.blueF() * t + b.blueF() * (1 - t)));
}

QColor style_colour(const EditorPaneSettings& s, int style)
{
    static const QColor string_colour(128, 0, 0);
    static const QColor number_colour(0, 128, 128);
    static const QColor asm_line_colour(128, 0, 128);
    const QColor text = settings_colour(s.text_color);
    // With colouring off, every style, numbers included, takes the text colour.
    if (!s.coloring_enabled) return text;
    switch (style) {
    case 1: return settings_colour(s.keyword_color);
    case 2: return settings_colour(s.comment_color);
    case 3: return number_colour;
    case 4: return s.string_color ? settings_colour(*s.string_color) : string_colour;
    case 5: return s.asm_color ? settings_colour(*s.asm_color) : asm_line_colour;
    default: return text;
    }
}

QColor error_line_colour(const EditorPaneSettings& s)
{
    // 30% error colour over 70% background.
    return blend(settings_colour(s.error_color), settings_colour(s.background_color), 0.3);
}

QFont pane_font(const EditorPaneSettings& s)
{
    QFont font(s.font_name);
    // A size of 0 or below keeps the default size; larger sizes are capped at 400 points.
    if (s.font_size > 0) font.setPointSize(std::min(s.font_size, 400));
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QFontInfo(font).family());
    return font;
}

int button_code(Qt::MouseButtons b)
{
    // The bits add up, so left plus middle gives 5.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0)
           | (b & Qt::MiddleButton ? 4 : 0);
}

int shift_code(Qt::KeyboardModifiers m)
{
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0)
           | (m & Qt::AltModifier ? 4 : 0);
}

}   // namespace platform
