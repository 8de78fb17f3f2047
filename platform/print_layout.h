#pragma once

#include <QString>
#include <functional>
#include <vector>

// Page layout of a printed text, apart from the printer so it can be checked
// without one. Positions and sizes are in millimetres of the printable area.
namespace platform {

struct PrintMetrics {
    int page_width_mm = 0;                                 // printable width, whole millimetres
    int page_height_mm = 0;                                // printable height, whole millimetres
    double line_height_mm = 0;                             // one printed line of the font
    std::function<double(const QString&)> text_width_mm;   // printed width of a line
};

// One printed page: its lines from the top margin down, the header line and the
// two empty lines under it included.
struct PrintPage {
    int copy = 1;     // 1-based
    int number = 1;   // page number within its copy, from 1
    std::vector<QString> lines;
};

constexpr int print_margin_mm = 10;

// Tab stops every eight columns: the character after a tab starts in column 8k + 1.
QString expand_tabs(const QString& line);

// Expands the tabs, then cuts a line printed wider than the space between the
// margins to its first floor(length * room / width) characters.
QString print_line_text(const QString& line, const PrintMetrics& m);

// Expands the tabs, then breaks a line printed wider than the space between the
// margins into pieces that fit: at the last blank that fits (the blanks at a
// break are dropped), or inside a word that is wider than the space by itself.
// A line that fits, the empty line included, is one piece. Each break is found
// by measuring a few times the piece's own length, never the rest of the line,
// so a line of any length is laid out in time in proportion to it.
std::vector<QString> wrap_print_line(const QString& line, const PrintMetrics& m);

// The lines of a text, split at CR LF (a lone LF counts as one too). An empty
// text has none; a last line without a line end is kept.
std::vector<QString> split_print_lines(const QString& text);

// Every page of every copy (a copy count below 1 prints one). A copy always holds
// at least one page; a page break happens only before a line, never after the last.
// Text lines are wrapped (wrap_print_line); the header line is cut.
std::vector<PrintPage> lay_out_print(const QString& title, const QString& text, int copies,
                                     const PrintMetrics& m);

}   // namespace platform
