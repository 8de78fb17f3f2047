#pragma once

#include <QString>
#include <optional>

// The compiler-warnings viewer's reading of its lines.
namespace basicedit {

// The BASIC line a warning line names: the number after a leading "Line " (exact
// case), rounded to a whole number; none for a line without that prefix.
std::optional<int> warning_line_number(const QString& line);

// What the viewer asks of the BASIC editor window.
class BasicLineTarget {
public:
    virtual ~BasicLineTarget() = default;
    // The caret to the line, shown, and the window focused.
    virtual void focus_line(int line) = 0;
    // The focus to the window, after the viewer's pop-up menu.
    virtual void focus_window() = 0;
    // The viewer closed: the editor's "Warnings!" box goes.
    virtual void hide_warnings_box() = 0;
};

}   // namespace basicedit
