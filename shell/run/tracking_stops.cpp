/*
 * Keeps a per-address count of the reasons a run at Ultimate must stop for the assembler editor.
 * Each break address adds one, and with keep_in_focus each pane adds one for every address whose
 * line is out of that pane's view. table compares its input with what the last rebuild saw. It
 * rebuilds when the break list, the keep_in_focus switch, the pane count, or a pane's line table
 * or line count differ; otherwise it only moves each pane's view, changing the counts of lines
 * that enter or leave it. Line tables are compared by pointer and size, so one changed in place
 * needs reset first.
 */
#include "shell/run/tracking_stops.h"

#include <algorithm>

namespace shell {
namespace {

// Compares identity only: the same data pointer and length. Contents are not read.
bool same_lines(std::span<const std::int32_t> a, std::span<const std::int32_t> b)
{
    return a.data() == b.data() && a.size() == b.size();
}

}   // namespace

const std::uint8_t* TrackingStops::table(std::span<const Pane> panes,
                                         std::span<const int> break_addresses, bool keep_in_focus)
{
    bool same = m_valid && keep_in_focus == m_keep_in_focus && panes.size() == m_panes.size()
                && std::ranges::equal(break_addresses, m_break_addresses);
    for (std::size_t i = 0; same && i < panes.size(); ++i)
        same = same_lines(panes[i].line_of_address, m_panes[i].line_of_address)
               && panes[i].lines == m_panes[i].lines;
    if (!same) {
        rebuild(panes, break_addresses, keep_in_focus);
        return m_counts.data();
    }
    // Without keep_in_focus the views add nothing to the counts, so they are not followed.
    if (keep_in_focus) {
        for (std::size_t i = 0; i < panes.size(); ++i)
            move_view(m_panes[i], panes[i].first_visible, panes[i].lines_in_view);
    }
    return m_counts.data();
}

void TrackingStops::rebuild(std::span<const Pane> panes, std::span<const int> break_addresses,
                            bool keep_in_focus)
{
    m_counts.fill(0);
    m_valid = true;
    m_keep_in_focus = keep_in_focus;
    m_break_addresses.assign(break_addresses.begin(), break_addresses.end());
    for (const int a : m_break_addresses)
        if (a >= 0 && a <= 0xFFFF) m_counts[static_cast<std::size_t>(a)] = 1;
    m_panes.clear();
    for (const Pane& pane : panes) {
        PaneIndex index;
        index.line_of_address = pane.line_of_address;
        index.lines = std::max(pane.lines, 0);
        // Counting sort of the addresses by their line; lines past the text are left out.
        index.first_of_line.assign(static_cast<std::size_t>(index.lines) + 2, 0);
        // Addresses at or past the end of the pane's table have no line.
        const std::size_t size = std::min<std::size_t>(pane.line_of_address.size(), 0x10000);
        for (std::size_t a = 0; a < size; ++a) {
            const int line = pane.line_of_address[a];
            if (line >= 1 && line <= index.lines)
                ++index.first_of_line[static_cast<std::size_t>(line) + 1];
        }
        for (std::size_t l = 1; l < index.first_of_line.size(); ++l)
            index.first_of_line[l] += index.first_of_line[l - 1];
        index.addresses.resize(static_cast<std::size_t>(index.first_of_line.back()));
        // The next free slot of each line, starting at its group's start; entry 0 is unused.
        // Addresses land in ascending order within each line.
        std::vector<int> next(index.first_of_line.begin(), index.first_of_line.end() - 1);
        for (std::size_t a = 0; a < size; ++a) {
            const int line = pane.line_of_address[a];
            if (line >= 1 && line <= index.lines)
                index.addresses[static_cast<std::size_t>(next[static_cast<std::size_t>(line)]++)] =
                    static_cast<std::uint16_t>(a);
        }
        // Every line counts as out of view until the view is set.
        index.first_visible = 1;
        index.lines_in_view = 0;
        if (keep_in_focus) {
            add_lines(index, 1, index.lines + 1, 1);
            move_view(index, pane.first_visible, pane.lines_in_view);
        }
        m_panes.push_back(std::move(index));
    }
}

void TrackingStops::move_view(PaneIndex& index, int first_visible, int lines_in_view)
{
    lines_in_view = std::max(lines_in_view, 0);
    // An unchanged view costs nothing, which is the common case on each call of table.
    if (first_visible == index.first_visible && lines_in_view == index.lines_in_view) return;
    // Lines leaving the view become stops, lines entering it stop being ones.
    const int old_from = index.first_visible, old_to = old_from + index.lines_in_view;
    const int new_from = first_visible, new_to = new_from + lines_in_view;
    add_lines(index, old_from, std::min(old_to, new_from), 1);
    add_lines(index, std::max(old_from, new_to), old_to, 1);
    add_lines(index, new_from, std::min(new_to, old_from), -1);
    add_lines(index, std::max(new_from, old_to), new_to, -1);
    index.first_visible = first_visible;
    index.lines_in_view = lines_in_view;
}

// Adds `by` to the count of every address on lines [from, to), held to the text.
void TrackingStops::add_lines(const PaneIndex& index, int from, int to, int by)
{
    from = std::max(from, 1);
    to = std::min(to, index.lines + 1);
    for (int line = from; line < to; ++line) {
        const auto l = static_cast<std::size_t>(line);
        for (int i = index.first_of_line[l]; i < index.first_of_line[l + 1]; ++i) {
            auto& count = m_counts[index.addresses[static_cast<std::size_t>(i)]];
            count = static_cast<std::uint8_t>(count + by);
        }
    }
}

}   // namespace shell
