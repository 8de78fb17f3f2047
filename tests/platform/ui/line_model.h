#pragma once

#include <string>
#include <vector>

// What the plain models of the marks tests share: a text as its lines, each with an id
// that follows it as the text changes, its text and its own line end.
namespace line_model {

struct Line {
    int id = 0;
    std::string text, end;
};

inline std::string text_of(const std::vector<Line>& lines)
{
    std::string t;
    for (const Line& l : lines) t += l.text + l.end;
    return t;
}

// Where line `line` (from 0) starts.
inline long start_of(const std::vector<Line>& lines, int line)
{
    long s = 0;
    for (int i = 0; i < line; ++i)
        s += static_cast<long>(lines[i].text.size() + lines[i].end.size());
    return s;
}

// The line holding `pos`: from its start to the end of its text.
inline int line_at(const std::vector<Line>& lines, long pos)
{
    for (int i = 0; i + 1 < static_cast<int>(lines.size()); ++i)
        if (pos <= start_of(lines, i) + static_cast<long>(lines[i].text.size())) return i;
    return static_cast<int>(lines.size()) - 1;
}

}   // namespace line_model
