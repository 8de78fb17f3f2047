#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What a listing pane shows: rows made when they are looked at, so that the pane costs
// what it shows, whatever the length of the listing. Rows count from 1.
class ListingRows {
public:
    virtual ~ListingRows() = default;
    virtual int row_count() const = 0;
    // Row `row` without its line end into `out` (empty outside the rows).
    virtual void row(int row, std::string& out) const = 0;
    // The whole text, each row with its line end, as a file holds it.
    virtual std::string text() const = 0;
    // The rows marked as errors: whether `row` is one, and the first after `row` (0
    // when there is none).
    virtual bool marked(int row) const = 0;
    virtual int next_marked(int row) const = 0;
};

// A text held as it came (a listing read from a file) and where each of its lines
// starts, by the one rule of text lines: a line costs four bytes, never a string of its
// own. As a listing pane's rows, none is marked.
class TextRows : public ListingRows {
public:
    explicit TextRows(std::string text = {});
    int row_count() const override { return static_cast<int>(m_starts.size()); }
    void row(int row, std::string& out) const override;
    // Row `row` within the text, without its line end (empty outside the rows).
    std::string_view line(int row) const;
    std::string text() const override { return m_text; }
    const std::string& bytes() const { return m_text; }
    bool marked(int) const override { return false; }
    int next_marked(int) const override { return 0; }

private:
    std::string m_text;
    std::vector<std::uint32_t> m_starts;   // of each line, within the text
};

}   // namespace platform
