#pragma once

#include "platform/listing_view_widget.h"

#include <vector>

namespace corvantis_test {

// The marked rows of a pane as Go To Next Error reaches them, from the top and once
// each (a listing's last row, the count of errors, is never marked); the caret is put
// back where it was.
inline std::vector<int> reached_marks(platform::ListingView& view)
{
    std::vector<int> rows;
    const int caret = view.caret_line();
    view.caret_to_end();
    for (int at = view.caret_line();;) {
        view.goto_next_marked_line();
        const int row = view.caret_line();
        if (row == at || (!rows.empty() && row == rows.front())) break;
        rows.push_back(at = row);
    }
    view.goto_line(caret);
    return rows;
}

}   // namespace corvantis_test
