#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// Where a run of steps at Ultimate has to end for an editor that tracks the code
// with its line marks. A step's marks calls change more than the marks only where
// they scroll a pane, which an editor keeping its panes in focus does for a line
// out of the pane's view, or where a source breakpoint stops the run. Elsewhere the
// marks of the run's last step are all a paint can show, so the steps in between
// need no calls.
namespace shell {

class TrackingStops {
public:
    // One pane of the editor: the line each address's code is on (1-based, 0 for
    // none; shorter than 65536 when the table is not filled), and its view.
    struct Pane {
        std::span<const std::int32_t> line_of_address;
        int lines = 0;           // lines of the text: a line past it is never scrolled to
        int first_visible = 1;   // the first line in view
        int lines_in_view = 0;   // whole lines on screen
    };

    // A table of 65536 bytes, nonzero at each address where a step ending with PC
    // there needs the editor's calls: a break address, or, with `keep_in_focus`, an
    // address whose line in some pane is out of that pane's view. Only what changed
    // since the last call is worked out again: a view that moves costs the lines
    // that enter and leave it.
    const std::uint8_t* table(std::span<const Pane> panes, std::span<const int> break_addresses,
                              bool keep_in_focus);

    // The line tables were replaced or changed in place: the next call starts afresh.
    void reset() { m_valid = false; }

private:
    // The addresses of each line of a pane, for moving its view.
    struct PaneIndex {
        std::span<const std::int32_t> line_of_address;
        int lines = 0;
        int first_visible = 1, lines_in_view = 0;
        std::vector<int> first_of_line;         // into addresses, by line; lines + 2 entries
        std::vector<std::uint16_t> addresses;   // grouped by line
    };

    void rebuild(std::span<const Pane> panes, std::span<const int> break_addresses,
                 bool keep_in_focus);
    void move_view(PaneIndex& index, int first_visible, int lines_in_view);
    void add_lines(const PaneIndex& index, int from, int to, int by);

    bool m_valid = false;
    bool m_keep_in_focus = false;
    std::vector<int> m_break_addresses;
    std::vector<PaneIndex> m_panes;
    // How many reasons each address has to end a run.
    std::array<std::uint8_t, 0x10000> m_counts{};
};

}   // namespace shell
